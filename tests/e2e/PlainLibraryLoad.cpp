// Loads each library named on its command line the ordinary way (the default search:
// its own folder, the system folders, the current directory, PATH) and prints one line
// per name: "<name> <file it was loaded from>", or "<name> -" when it was not found.
// The library-search tests run it where they plant libraries, to show that the
// ordinary search does reach each place they plant in. Exit code: the names not found.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
    if (bytes > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
    }
    return out;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    int notFound = 0;
    for (int i = 1; i < argc; ++i) {
        wchar_t path[MAX_PATH] = L"-";
        if (HMODULE module = LoadLibraryW(argv[i])) {
            GetModuleFileNameW(module, path, MAX_PATH);
        } else {
            ++notFound;
        }
        std::printf("%s %s\n", Utf8(argv[i]).c_str(), Utf8(path).c_str());
    }
    return notFound;
}
