#pragma once
// Predefined imports: a batch record (file 34) with its file list (file 27),
// and, when saved from the import wizard, a task (file 26) and the task-batch
// link (file 35) that makes the task run it.

#include <cstdint>
#include <string>

#include "import/import_job.h"

namespace vn::store {
class Archive;
}

namespace vn::import {

constexpr uint32_t kImportBatchType = 1;  // BAT:TYPE of an import

/// The description of a batch saved now: "Saved from ImportWizard  ", the
/// long date, one blank and the short time, cut to 50 characters.
std::string savedBatchDescription();

/// Writes the file-list rows of batch `batchId` from the job: the masks
/// (methods 0 and 1), the chosen files (method 2) or the mail folders
/// ("Outlook Mail"), each once, inside one transaction. False when the
/// transaction cannot start or a row cannot be written (rolled back).
bool storeFileList(store::Archive& a, const ImportJob& job, uint32_t batchId);

/// Rebuilds the job's mask list (methods 0 and 1) or chosen-file list
/// (method 2) from the batch's rows in key order, joined with ";" (with "##"
/// for Outlook folders). False when the batch has no rows.
bool loadFileList(store::Archive& a, ImportJob& job, uint32_t batchId);

/// "Save as predefined import": the batch, its file list, a task named like
/// the batch and the link between them, all in one transaction, so that a
/// failure leaves nothing behind. Returns the batch identifier; on failure
/// 0, and the job's save flag is cleared (the import runs without a batch).
/// A directory or file entry longer than the batch can hold is a failure.
uint32_t saveBatch(store::Archive& a, ImportJob& job);

/// Fills a job from a stored batch and its file list (the task runner's
/// way to run a predefined import). False when the batch does not exist.
bool loadBatch(store::Archive& a, uint32_t batchId, ImportJob* job);

}  // namespace vn::import
