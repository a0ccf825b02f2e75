// Where the data-access layer reports failures it cannot raise (cleanup in
// destructors). The run log installs itself here; without it the text goes
// to standard error.
#pragma once

#include <functional>
#include <string>

namespace brevan {

using TDACLogSink = std::function<void(const std::string& message)>;

void SetDACLogSink(TDACLogSink sink);
// Never throws.
void DACLog(const std::string& message) noexcept;
// Runs action; an exception it raises is logged with context, not passed on.
void DACLogFailure(const std::string& context, const std::function<void()>& action) noexcept;

}  // namespace brevan
