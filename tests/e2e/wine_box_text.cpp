// Prints the caption and the text of the program's open message box, as
// Windows holds them, in UTF-8: "caption<TAB>text", one line per box. Run
// under Wine beside the game, for its end-to-end test: a screenshot shows
// how the box looks, this what it says.

#include <windows.h>

#include <string>

namespace {

// A message box is a dialog of the system's dialog class, its text in the
// static control with the id 0xFFFF.
constexpr wchar_t dialogClass[] = L"#32770";
constexpr int messageTextId = 0xFFFF;

std::string utf8Of(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                            nullptr);
    return bytes;
}

std::wstring textOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

BOOL CALLBACK printIfMessageBox(HWND window, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    const HWND message = GetDlgItem(window, messageTextId);
    if (std::wstring(className) != dialogClass || !IsWindowVisible(window) || !message)
        return TRUE;
    const std::string line = utf8Of(textOf(window)) + '\t' + utf8Of(textOf(message)) + '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return TRUE;
}

} // namespace

int main()
{
    EnumWindows(printIfMessageBox, 0);
    return 0;
}
