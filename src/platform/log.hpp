#pragma once
// The platform log: plain lines. Tests swap the sink to read what was logged.
#include <functional>
#include <string>
#include <vector>

namespace vb {

using LogSink = std::function<void(const std::string&)>;

void LogLine(const std::string& line);
// Replaces the sink (standard error by default); returns the previous one.
LogSink SetLogSink(LogSink sink);

// Collects log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(const std::string& part) const;

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace vb
