// Reads a standard dialog template out of a module's resources, for one language, so
// that tests compare every language's template without switching the user's setting.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Turns the packed DLGTEMPLATE bytes of a dialog resource into plain structs, and picks single
// strings out of string tables. ReadDialogTemplate walks one WORD pointer through the header, the
// optional font and the items in stored order; each helper returns where the next field starts, so
// no field can be skipped or reordered. Text is copied out, so results don't point into the
// resource.
struct TemplateItem {
    DWORD style;
    int x, y, cx, cy;
    int id;                 // 65535 for a control no code addresses
    std::string className;  // upper case; predefined classes by name
    std::string text;
};

struct DialogTemplate {
    bool found = false;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string title;
    int pointSize = 0;
    std::string font;
    std::vector<TemplateItem> items;
};

namespace dialog_template_detail {

// Converts to the ANSI code page, so characters outside it don't survive; the -1 length makes the
// call copy the terminator too.
inline std::string Narrow(const WCHAR* text)
{
    char narrow[1024];
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, NULL, NULL);
    return narrow;
}

// A string or an ordinal: 0xFFFF and a number, 0 alone, or a string.
inline const WORD* ReadNameOrOrdinal(const WORD* p, std::string* name, int* ordinal)
{
    *ordinal = -1;
    // For an ordinal the name stays empty, and for a string the ordinal stays -1, which no WORD
    // value can equal.
    name->clear();
    if (*p == 0xFFFF) {
        *ordinal = p[1];
        return p + 2;
    }
    *name = Narrow((const WCHAR*)p);
    while (*p) {
        ++p;
    }
    // Steps over the terminator; an empty field is that one zero word.
    return p + 1;
}

inline const WORD* AlignToDword(const WORD* p)
{
    // Rounds up to a multiple of 4: an address ending in 2 moves to 4, one ending in 4 stays.
    return (const WORD*)(((ULONG_PTR)p + 3) & ~(ULONG_PTR)3);
}

inline std::string PredefinedClass(int atom)
{
    switch (atom) {
    case 0x80:
        return "BUTTON";
    case 0x81:
        return "EDIT";
    case 0x82:
        return "STATIC";
    case 0x83:
        return "LISTBOX";
    case 0x84:
        return "SCROLLBAR";
    case 0x85:
        return "COMBOBOX";
    }
    // An unlisted atom is kept in decimal, so 0x86 gives "#134".
    return "#" + std::to_string(atom);
}

}  // namespace dialog_template_detail

inline DialogTemplate ReadDialogTemplate(HMODULE module, int id, WORD language)
{
    using namespace dialog_template_detail;
    DialogTemplate result;
    HRSRC resource = FindResourceExA(module, (LPCSTR)RT_DIALOG, MAKEINTRESOURCEA(id), language);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : NULL;
    const DLGTEMPLATE* header = loaded ? (const DLGTEMPLATE*)LockResource(loaded) : NULL;
    if (!header) {
        return result;
    }
    result.found = true;
    result.style = header->style;
    result.x = header->x;
    result.y = header->y;
    result.cx = header->cx;
    result.cy = header->cy;

    std::string name;
    int ordinal;
    const WORD* p = (const WORD*)(header + 1);
    // Menu and class are read just to move past them; the title overwrites neither.
    p = ReadNameOrOrdinal(p, &name, &ordinal);  // menu
    p = ReadNameOrOrdinal(p, &name, &ordinal);  // class
    p = ReadNameOrOrdinal(p, &result.title, &ordinal);
    // Size and font name are stored only with this style; reading them without it would consume
    // the first item.
    if (header->style & DS_SETFONT) {
        result.pointSize = *p++;
        p = ReadNameOrOrdinal(p, &result.font, &ordinal);
    }
    for (int i = 0; i < header->cdit; ++i) {
        // Each item starts on a DWORD boundary, while the text before it can end on any WORD.
        p = AlignToDword(p);
        const DLGITEMTEMPLATE* item = (const DLGITEMTEMPLATE*)p;
        TemplateItem out;
        out.style = item->style;
        out.x = item->x;
        out.y = item->y;
        out.cx = item->cx;
        out.cy = item->cy;
        out.id = item->id;
        p = (const WORD*)(item + 1);
        p = ReadNameOrOrdinal(p, &out.className, &ordinal);
        if (ordinal >= 0) {
            out.className = PredefinedClass(ordinal);
        }
        // Window class names ignore case, so upper case lets them be compared as plain strings.
        CharUpperA(&out.className[0]);
        p = ReadNameOrOrdinal(p, &out.text, &ordinal);
        WORD extraBytes = *p++;
        p = (const WORD*)((const BYTE*)p + extraBytes);
        result.items.push_back(out);
    }
    return result;
}

// String id of the module in one language, or "" when that language has none.
inline std::string ReadResourceString(HMODULE module, int id, WORD language)
{
    // Blocks are numbered from 1: id 100 is in block 7, after 4 other strings.
    HRSRC resource =
        FindResourceExA(module, (LPCSTR)RT_STRING, MAKEINTRESOURCEA(id / 16 + 1), language);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : NULL;
    const WCHAR* p = loaded ? (const WCHAR*)LockResource(loaded) : NULL;
    if (!p) {
        return "";
    }
    // A block holds 16 counted strings.
    for (int i = 0; i < id % 16; ++i) {
        // Skips the length word and its characters; an unused slot is a zero length, one word.
        p += 1 + *p;
    }
    // Stored strings have no terminator, so the length word bounds the copy.
    std::wstring text(p + 1, *p);
    return dialog_template_detail::Narrow(text.c_str());
}
