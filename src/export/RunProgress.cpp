/*
 * Gives the silent progress sink for unwatched runs, and makes cancellation answer both an
 * explicit Cancel and a process stop signal.
 */
#include "export/RunProgress.h"

#include "rtl/Exception.h"
#include "rtl/StopSignals.h"

namespace brevan {

TRunProgress& NoRunProgress() {
    static TRunProgress none;
    return none;
}

bool TRunCancel::Cancelled() const { return FCancelled.load() || StopRequested(); }

void TRunCancel::ThrowIfCancelled() const {
    ThrowIfStopRequested();
    if (FCancelled.load()) throw EAbort("Run cancelled");
}

}  // namespace brevan
