#pragma once

// What to do with a record the server refused while a change log was applied.
// The user chooses it in the update-error dialog; the dataset carries it out
// before the apply returns. Every action but Cancel and Refresh keeps the
// client's change, so nothing typed is lost unless the user says so.
enum class ReconcileAction {
    Skip,    // leave the record in the change log as it is, go on with the next
    Abort,   // leave it, and ask about no further record of this apply
    Merge,   // keep the client's changes, over the record as the server now holds it
    Correct, // take the values the user corrected; they go at the next apply
    Cancel,  // undo the client's change of the record
    Refresh, // undo the change and show the record as the server now holds it
};
