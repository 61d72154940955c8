// The page's prompt dialog on a touch screen in the browser; nothing natively.
#include "platform/text_prompt.h"

#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// 1 with the answer in `out` (UTF-8, cut to `size` bytes with its terminator), 0 when the
// device has no touch screen (its keyboard types into the game) or the player cancels.
// clang-format off
EM_JS(int, zelvanePrompt, (const char* title, const char* initial, char* out, int size), {
    if (!(navigator.maxTouchPoints > 0)) return 0;
    var answer = window.prompt(UTF8ToString(title), UTF8ToString(initial));
    if (answer == null) return 0;
    stringToUTF8(answer, out, size);
    return 1;
});
// clang-format on
#endif

namespace zelvane::platform {

std::optional<std::string> askText(std::string_view title, std::string_view initial,
                                   size_t maxBytes) {
#ifdef __EMSCRIPTEN__
    const std::string t(title), i(initial);
    std::vector<char> out(maxBytes + 1, '\0');
    if (zelvanePrompt(t.c_str(), i.c_str(), out.data(), static_cast<int>(out.size())) == 0)
        return std::nullopt;
    return std::string(out.data());
#else
    (void)title;
    (void)initial;
    (void)maxBytes;
    return std::nullopt;
#endif
}

}  // namespace zelvane::platform
