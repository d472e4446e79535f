/*
 * Hands an address to the system through SDL once IsHttpsAddress accepts it; a refusal and an SDL
 * failure each log and return false.
 */
#include "platform/sdl/sdl_urls.hpp"

#include <SDL.h>

#include "platform/log.hpp"

namespace vb {

bool SdlUrlOpener::Open(const std::string& url) {
    if (!IsHttpsAddress(url)) {
        LogLine("link: refused an address that is not https");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        LogLine(std::string("link: the system could not open the address: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace vb
