// Text between the engine (UTF-8 std::string) and Qt (QString).
#pragma once

#include <QString>
#include <string>

namespace brevan {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace brevan
