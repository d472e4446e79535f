#pragma once
// Opening an address with the system (the browser), through SDL. Only https
// addresses are handed on; anything else is refused with a log line.
#include "platform/services.hpp"

namespace vb {

class SdlUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override;
};

}  // namespace vb
