#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <stdexcept>

namespace zvtest
{
TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zvtest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    folder = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

ScopedEnv::ScopedEnv(const char* n, const char* value) : name(n)
{
    if (const char* old = std::getenv(n))
    {
        previous = old;
        hadPrevious = true;
    }
    if (value != nullptr)
        setenv(n, value, 1);
    else
        unsetenv(n);
}

ScopedEnv::~ScopedEnv()
{
    if (hadPrevious)
        setenv(name.c_str(), previous.c_str(), 1);
    else
        unsetenv(name.c_str());
}
}
