// A whole tree's selection in one line: every package's section name with its remove
// flag, depth first ("Overall=1 A=0 A1=0 B=1").
#pragma once

#include <string>

#include "package.h"

inline void AppendPackageFlags(const UninstPkg* package, std::string* text)
{
    *text += (text->empty() ? "" : " ") + std::string(package->name) + "=" +
        (package->remove ? "1" : "0");
    for (uint32_t i = 0; i < package->childCount; ++i) {
        AppendPackageFlags(&package->children[i], text);
    }
}

inline std::string PackageFlags(const UninstPkg* package)
{
    std::string text;
    AppendPackageFlags(package, &text);
    return text;
}
