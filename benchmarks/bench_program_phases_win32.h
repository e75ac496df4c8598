// The measuring half of the whole-program benchmark: the moments a driver sees in the
// program's own windows, and the phases between them.  Kept apart from the driving, so
// that a change of how the dialogs are worked leaves what is measured alone.
#pragma once

#include <stdio.h>
#include <string.h>

#include "bench_harness_win32.h"

// The moments of one run, in the order they happen; 0 for one not seen.
enum ProgramMoment {
    Moment_Started,       // just before the process is created
    Moment_OptionDialog,  // the option dialog is visible
    Moment_Confirmed,     // the confirmation answered with Yes
    Moment_Loading,       // the progress dialog shows its first loading line
    Moment_Removing,      // its line says the files are being removed
    Moment_ProgressGone,  // the progress dialog is hidden or gone
    Moment_FinalMessage,  // the final message is visible
    Moment_Answered,      // its OK pressed
    Moment_Exited,        // the process has ended
    Moment_FolderGone,    // the program folder no longer exists
    Moment_Count
};

struct ProgramPhases {
    double at[Moment_Count];
};

inline void ProgramPhases_Mark(ProgramPhases* phases, ProgramMoment moment)
{
    if (phases->at[moment] == 0)
        phases->at[moment] = BenchNow();
}

// The progress dialog's first line as the driver read it (null when the dialog is not
// shown): marks the loading and the removal as their lines appear.
inline void ProgramPhases_SeeProgress(ProgramPhases* phases, const char* line)
{
    static const char kLoading[] = "Loading information about ";
    static const char kRemoving[] = "Removing files";
    if (!line) {
        if (phases->at[Moment_Removing] != 0)
            ProgramPhases_Mark(phases, Moment_ProgressGone);
        return;
    }
    if (strncmp(line, kLoading, sizeof kLoading - 1) == 0)
        ProgramPhases_Mark(phases, Moment_Loading);
    else if (strncmp(line, kRemoving, sizeof kRemoving - 1) == 0)
        ProgramPhases_Mark(phases, Moment_Removing);
}

// The seconds from one moment to the next one that was seen.
inline double ProgramPhases_Between(const ProgramPhases* phases, ProgramMoment from,
                                    ProgramMoment to)
{
    if (phases->at[from] == 0 || phases->at[to] == 0)
        return -1;
    return phases->at[to] - phases->at[from];
}

// One "name seconds" line per phase, and the whole run as "total".
inline void ProgramPhases_Print(const ProgramPhases* phases)
{
    struct Phase {
        const char* name;
        ProgramMoment from;
        ProgramMoment to;
    };
    // A moment the driver missed (a phase too short for its polling) takes the next one,
    // so the phases always add up to the total.
    ProgramPhases filled = *phases;
    for (int m = Moment_Count - 2; m >= 0; --m) {
        if (filled.at[m] == 0)
            filled.at[m] = filled.at[m + 1];
    }
    const Phase list[] = {
        {"start_to_dialog", Moment_Started, Moment_OptionDialog},
        {"answering", Moment_OptionDialog, Moment_Confirmed},
        {"to_loading", Moment_Confirmed, Moment_Loading},
        {"loading", Moment_Loading, Moment_Removing},
        {"removal", Moment_Removing, Moment_ProgressGone},
        {"clean_up", Moment_ProgressGone, Moment_FinalMessage},
        {"message_to_exit", Moment_FinalMessage, Moment_Exited},
        {"exit_to_gone", Moment_Exited, Moment_FolderGone},
        {"total", Moment_Started, Moment_FolderGone},
    };
    for (const Phase& phase : list)
        printf("%s %.3f\n", phase.name, ProgramPhases_Between(&filled, phase.from, phase.to));
}
