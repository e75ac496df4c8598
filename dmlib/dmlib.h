// The Duskmere utility library: plain functions over text, paths, files, INI files, the
// registry and shortcuts, linked into the uninstaller.  Functions answer 1 / 0 or a
// pointer / null and report nothing themselves; every output goes into a buffer the
// caller passes, cut to fit and always terminated.
//
// This half is portable and never needs <windows.h>; what calls Windows is declared in
// dmlib_win32.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "dmtext.h"

// Capacity of every path in the uninstaller: 259 characters and the terminator.
enum { DM_MAX_PATH = 260 };

// ---------------------------------------------------------------------------------
// Strings, tokens and lists (Strutil, Trim, Findchar, Gettoken, Delimit, Findline,
// Copyline, Listnode)

// The link at the head of every record kept in a list.  A list is named by its head:
// a cell holding the first node, null when the list is empty.  Nodes that
// ListNode_FreeList releases are single blocks from calloc (zero-filled, so a new node
// enters a list with an empty next), released with free.
struct ListNode {
    ListNode* prev;
    ListNode* next;
};

// State of an in-place tokenisation, owned by the caller.
struct TokenState {
    char* next;  // the delimiter that ended the current token, now a terminator,
                 // or the string's terminator when none followed
    char delimiter;
    uint32_t remaining;  // bytes after that delimiter; 0 when no token follows
};

// Blanks are the space and the tab.  A null string is left alone.
void TrimLeadingSpaces(char* s);
void TrimTrailingSpaces(char* s);
void TrimString(char* s);

// The first single-byte ch in s, never a trail byte; null when there is none (and for
// ch 0).
char* FindCharacter(const char* s, char ch);

// Cuts s in place at each delimiter.  Adjacent delimiters give an empty token, a
// delimiter at the very end gives no empty last token, an empty string no token.
char* GetFirstToken(char* s, char delimiter, TokenState* state);
char* GetNextToken(TokenState* state);

// Splits s in place into exactly count fields, each trimmed and copied into fields[i]
// (sizes[i] bytes).  1 when all were found; else 0, with the fields before the missing
// delimiter written.  Text after a further delimiter is ignored.
int ParseDelimitedString(char* s, char delimiter, int count, char* const* fields, const int* sizes);

// Appends src to dst; size is the size of dst's whole buffer, not the room left.
char* lstrcatn(char* dst, const char* src, int size);

// Copies the line that begins text (up to "\r\n", the only line end) into buf and
// returns the start of the next line, or the terminator after the last.
const char* CopyLineOfText(const char* text, char* buf, int size);
// The start of the first line of text that, trimmed, equals line without regard to
// case; only the first 1024 bytes of a line take part.
const char* FindLineOfText(const char* text, const char* line);

int ListNode_IsValid(const void* node);
int ListNode_IsNodeInList(const ListNode* first, const ListNode* node);
void ListNode_AddToList(ListNode** head, ListNode* node);
// The same append for a caller that holds the last node (null for an empty list), so that
// a list built from many records takes linear time instead of a walk per record.
void ListNode_AddAfterLast(ListNode** head, ListNode* last, ListNode* node);
void ListNode_FreeList(ListNode** head);
void ListNode_RemoveFromList(ListNode** head, ListNode* node);

// ---------------------------------------------------------------------------------
// Path names (pathname, Spltpath, Bkslash, Bldpath, Srcpath)

// Joins the parts that are not null or empty into out (DM_MAX_PATH bytes).  A folder is
// always joined with a backslash and ends with one; an extension gets its dot.
void MakePathName(char* out, const char* drive, const char* folder, const char* name,
                  const char* extension);
// Each output that is not null takes DM_MAX_PATH bytes.  The drive part is "C:" or
// "\\server\share"; the folder part runs to the last backslash, included; the
// extension begins at the last dot of the final component.
void SplitPath(const char* path, char* drive, char* folder, char* name, char* extension);
// Copies the drive part to drive (when not null) and returns where the rest begins.
const char* GetDriveFromPath(const char* path, char* drive);
// path's buffer needs room for one more character.
void AddTrailingBackslash(char* path);
// As AddTrailingBackslash within a buffer of size bytes; 0 when there is no room.
int AddTrailingBackslashBounded(char* path, int size);
void RemoveTrailingBackslash(char* path);
// The first byte of the last character of s, or its terminator when s is empty.
const char* FindLastChar(const char* s);
char* FindLastChar(char* s);
// out = dir without one trailing backslash, a backslash, fname; cut to outSize.
void BuildPathFromDirAndFname(const char* dir, const char* fname, char* out, int outSize);

// ---------------------------------------------------------------------------------
// INI sections (Inifile)

// One line of a section.  A verbatim line (no "=", or a ";" before the first "=") keeps
// the whole trimmed line in key and has no value.
struct IniFileEntry {
    ListNode link;  // first, so that an entry is its own list node
    char* key;
    char* value;
    int32_t isVerbatim;
};

// A section's entries in file order, in a heap block of its own owned by the reader.
struct IniSectionList {
    ListNode* first;
};

// The platform hands sections over as a block of lines, each ended by a NUL, the block
// ended by one more NUL.  The parser reads at most blockSize bytes, so a block that lost
// its final NUL is still read safely.  Both give null when memory runs out; the builder
// gives the block's size in bytes, final NUL included.
IniSectionList* IniFile_ListFromBlock(const char* block, size_t blockSize);
char* IniFile_BlockFromList(const IniSectionList* list, size_t* blockSize);

IniFileEntry* IniFile_FindEntry(IniSectionList* list, const char* key, const char* word,
                                int anyValue);
char* IniFile_FindValueWord(char* value, const char* word);
void IniFile_RemoveOneValue(IniSectionList* list, IniFileEntry* entry, const char* word);
int IniFile_AddEntry(IniSectionList* list, const char* key, const char* value, int anyValue,
                     int replace);
void IniFile_RemoveEntry(IniSectionList* list, IniFileEntry** entryRef);
void IniFile_FreeSectionList(IniSectionList** listRef);
IniFileEntry* IniFileEntry_Create(const char* key, const char* value);
void IniFileEntry_SetEmpty(IniFileEntry* entry);

// The file text of an INI file with the value of the occurrence-th (zero-based) line of
// key in section replaced by value, or that line deleted with its line break when value
// is null; every other byte stays.  Section and key match without regard to case;
// comment lines, lines without "=" and other sections are never counted.  A new heap
// text (released with free) of *newLength bytes, or null when there is no such line or
// memory ran out.
char* IniText_SetKeyLine(const char* text, size_t textLength, const char* section, const char* key,
                         unsigned occurrence, const char* value, size_t* newLength);

// ---------------------------------------------------------------------------------
// Replace and delete at restart (rfor)

// The text edit of "wininit.ini": puts entryLine directly below the first "[rename]"
// header, adding the header at the end when there is none.  text is the file's bytes
// (textSize of them, not necessarily terminated).  On WININIT_EDIT_ADDED *newText is a
// new heap block (free() it) of *newSize bytes plus a terminator; every old byte is in
// it unchanged, before and after the one inserted run.
enum WininitEditResult {
    WININIT_EDIT_NO_MEMORY = 0,
    WININIT_EDIT_ADDED = 1,
    WININIT_EDIT_ALREADY_THERE = 2,
};
int WininitIni_AddEntryToText(const char* text, size_t textSize, const char* entryLine,
                              char** newText, size_t* newSize);

// ---------------------------------------------------------------------------------
// Registry (Regkey, Delkey)

int SplitRegistryKeyString(const char* keyPath, char* root, int rootSize, char* subKey,
                           int subKeySize);

// ---------------------------------------------------------------------------------
// Files, folders and tree removal (Isdir, Isfile, isread, filesize, dirempty, Remtree)

// The guard's first, cheap layer, by the text of the paths: 1 when fullPath is a drive
// root, a network share root, the Windows or system folder, or a folder that holds one
// of them.  All three paths are absolute; case, trailing backslashes and a "\\?\" prefix
// do not matter.
int IsProtectedFolderPath(const char* fullPath, const char* windowsDir, const char* systemDir);
// path without a leading "\\?\" or "\\.\" (and "\\?\UNC\srv" as "\\srv") into out,
// DM_MAX_PATH bytes: the same folder in the spelling that path text functions know.
void CopyPathWithoutDevicePrefix(const char* path, char* out);

// ---------------------------------------------------------------------------------
// Shortcuts and special folders (Shortcut, Delshcut, Specfldr, Pidl)

// ---------------------------------------------------------------------------------
// Dialog helpers: the check list, the radio group, the folder picker (Checklst,
// Checkbmp, Graybmp, Getchk, Getfldr)

// The check of one check-list item.
enum CL_SelState : int32_t {
    CL_Unchecked = 0,
    CL_Checked = 1,
    CL_Indeterminate = 2,  // drawn as the platform's checked three-state box
};

enum {
    CL_MAX_ITEMS = 500,       // positions 0 to 499 carry a state; the 501st item is refused
    CL_MAX_ITEM_TEXT = 1001,  // characters of an item's text that are kept
};

// The state model, independent of the window: an array of CL_MAX_ITEMS states indexed
// by list position.  Positions outside 0 to CL_MAX_ITEMS - 1 read as CL_Unchecked and
// are never written; so is a value that is not a CL_SelState.
CL_SelState CheckListModel_GetState(const CL_SelState* states, int position);
// 1 when the state was stored.
int CheckListModel_SetState(CL_SelState* states, int position, CL_SelState state);
// What a toggle makes of state: checked and indeterminate become unchecked, unchecked
// becomes checked.
CL_SelState CheckListModel_ToggledState(CL_SelState state);
// How many of positions 0 to itemCount - 1 are checked or indeterminate.
int CheckListModel_CountSelected(const CL_SelState* states, int itemCount);
// 1 when a list that holds itemCount items takes one more.
int CheckListModel_HasRoom(int itemCount);
// 1 when a press at x (list coordinates) on the item at position toggles it: within the
// square check column at the left of every item, itemHeight wide, on a position that
// carries a state.
int CheckListModel_IsToggleHit(int position, int x, int itemHeight);
// Offset of a box of boxSize within a row of rowSize: centred when the row is larger.
int CheckListModel_BoxOffset(int rowSize, int boxSize);
