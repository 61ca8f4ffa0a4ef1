#pragma once

// How a bill sequence (save, audit, un-audit, delete) ended.
enum class BillOutcome {
    Done,    // carried out
    Stopped, // ended quietly: the user said No, or there was nothing to do
    Failed,  // stopped by an error the user has been told of; the caller stops with an error
};
