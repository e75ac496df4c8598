// The Duskmere utility library: plain functions over text, paths, files, INI files, the
// registry and shortcuts, linked into the uninstaller.  Functions answer 1 / 0 or a
// pointer / null and report nothing themselves; every output goes into a buffer the
// caller passes, cut to fit and always terminated.
//
// Portable code includes this header alone.  Win32 code includes <windows.h> first; the
// declarations that need Windows types appear only then.
#pragma once

#include <stdint.h>

#include "dmtext.h"

// The library has an operation of its own named GetLongPathName; the platform's macro
// of that name must not rename it.
#ifdef GetLongPathName
#undef GetLongPathName
#endif

// Capacity of every path in the uninstaller: 259 characters and the terminator.
enum { DM_MAX_PATH = 260 };

// ---------------------------------------------------------------------------------
// Strings, tokens and lists (Strutil, Trim, Findchar, Gettoken, Delimit, Findline,
// Copyline, Listnode)

// The link at the head of every record kept in a list.  A list is named by its head:
// a cell holding the first node, null when the list is empty.
struct ListNode {
    ListNode* prev;
    ListNode* next;
};

// State of an in-place tokenisation, owned by the caller.
struct TokenState {
    char* next;          // the delimiter that ended the current token, now a terminator
    char delimiter;
    uint32_t remaining;  // bytes after that delimiter; 0 when no token follows
};

void TrimLeadingSpaces(char* s);
void TrimTrailingSpaces(char* s);
void TrimString(char* s);

char* FindCharacter(const char* s, char ch);

char* GetFirstToken(char* s, char delimiter, TokenState* state);
char* GetNextToken(TokenState* state);

int ParseDelimitedString(char* s, char delimiter, int count, char* const* fields,
                         const int* sizes);

// Appends src to dst; size is the size of dst's whole buffer.
char* lstrcatn(char* dst, const char* src, int size);

const char* CopyLineOfText(const char* text, char* buf, int size);
const char* FindLineOfText(const char* text, const char* line);

int ListNode_IsValid(const void* node);
int ListNode_IsNodeInList(const ListNode* first, const ListNode* node);
void ListNode_AddToList(ListNode** head, ListNode* node);
void ListNode_FreeList(ListNode** head);
void ListNode_RemoveFromList(ListNode** head, ListNode* node);

// ---------------------------------------------------------------------------------
// Path names (pathname, Spltpath, Bkslash, Bldpath, Srcpath)

void MakePathName(char* out, const char* drive, const char* folder, const char* name,
                  const char* extension);
void SplitPath(const char* path, char* drive, char* folder, char* name, char* extension);
const char* GetDriveFromPath(const char* path, char* drive);
void AddTrailingBackslash(char* path);
void RemoveTrailingBackslash(char* path);
const char* FindLastChar(const char* s);
char* FindLastChar(char* s);
void BuildPathFromDirAndFname(const char* dir, const char* fname, char* out, int outSize);

// Win32 code.
int IsPathNameValid(const char* path);
int GetLongPathName(const char* shortPath, char* out, int outSize, char** namePart);
#ifdef _WINDOWS_
int GetSourcePath(HMODULE module, char* out, int outSize);
#endif

// ---------------------------------------------------------------------------------
// INI sections (Inifile)

// ---------------------------------------------------------------------------------
// Replace and delete at restart (rfor)

// ---------------------------------------------------------------------------------
// Registry (Regkey, Delkey)

// ---------------------------------------------------------------------------------
// Files, folders and tree removal (Isdir, Isfile, isread, filesize, dirempty, Remtree)

// ---------------------------------------------------------------------------------
// Shortcuts and special folders (Shortcut, Delshcut, Specfldr, Pidl)

// ---------------------------------------------------------------------------------
// Display properties sheet detection (Flipper)
