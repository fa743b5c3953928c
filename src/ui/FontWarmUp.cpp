#include "FontWarmUp.h"

#ifdef RITMOVA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

FontWarmUp::FontWarmUp() {
#ifdef RITMOVA_HAVE_FONTCONFIG
    // FcInit is safe to race: of two loads at once, one becomes current and the other is freed.
    try {
        loader_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: the toolkit loads the configuration when it first needs it.
    }
#endif
}

FontWarmUp::~FontWarmUp() {
    Finish();
}

void FontWarmUp::Finish() {
    if (loader_.joinable())
        loader_.join();
}
