// The Duskmere utility library: plain functions over text, paths, files, INI files, the
// registry and shortcuts, linked into the uninstaller.  Functions answer 1 / 0 or a
// pointer / null and report nothing themselves; every output goes into a buffer the
// caller passes, cut to fit and always terminated.
//
// Portable code includes this header alone.  Win32 code includes <windows.h> first; the
// declarations that need Windows types appear only then.
#pragma once

#include <stddef.h>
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

// Win32 code.  1 when the name is well formed: the root of its drive has a type (no
// volume is needed) and no name holds one of <>:"|*?.
int IsPathNameValid(const char* path);
// shortPath with every folder and the final name under its long, stored name; the
// length of out, or 0 (out then holds a copy of shortPath) when nothing exists there
// or it holds a wildcard.  *namePart points at the file name inside out.
int GetLongPathName(const char* shortPath, char* out, int outSize, char** namePart);
#ifdef _WINDOWS_
// The full path of module's file (null: the program); 0 (out empty) when it does not fit
// whole in outSize - 1 and 259 characters.
int GetModulePath(HMODULE module, char* out, int outSize);
// The folder of module's file (null: the program), with its final backslash.
int GetSourcePath(HMODULE module, char* out, int outSize);
#endif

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

// Win32 code: the section through the platform's profile functions.
IniSectionList* IniFile_ReadSection(const char* fileName, const char* sectionName);
int IniFile_WriteSection(const char* fileName, const char* sectionName, const IniSectionList* list);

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

// Win32 code.  destination null deletes source at the next start of the system.
int ReplaceFileOnReboot(const char* destination, const char* source);
int AddFileToWininitIni(const char* destination, const char* source);

// ---------------------------------------------------------------------------------
// Registry (Regkey, Delkey)

int SplitRegistryKeyString(const char* keyPath, char* root, int rootSize, char* subKey,
                           int subKeySize);

// Win32 code.  Every key opened below rootKey is closed again before the call returns.
#ifdef _WINDOWS_
HKEY GetMasterKeyFromString(const char* name);
void SetRegistryDWordValue(HKEY rootKey, const char* subKey, const char* valueName, DWORD value);
void SetRegistryStringValue(HKEY rootKey, const char* subKey, const char* valueName,
                            const char* text);
int GetRegistryStringValue(HKEY rootKey, const char* subKey, const char* valueName, char* buffer,
                           int size);
int IsRegKeyEmpty(HKEY rootKey, const char* subKey);
int DoesRegKeyExistEx(HKEY rootKey, const char* subKey);
int DeleteRegKeyEx(HKEY rootKey, const char* subKey);
int DeleteRegKeyTree(HKEY rootKey, const char* subKey);
// valueName "@" names the key's default value.
void DeleteRegValue(HKEY rootKey, const char* subKey, const char* valueName);
#endif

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

// Win32 code.
//
// The one guard of every recursive removal.  1 when folder must not be emptied: it
// cannot be identified, or it is (by identity: volume serial number and file index,
// whatever drive letter, share, link or spelling reaches it) a drive or share root or a
// folder where a volume is mounted, the Windows or system folder, one of the shell's
// folders (Program Files and its Common Files, the Start Menus, Programs, Startup,
// Desktop, Documents, Fonts, the profile folder, the application data folders), or a
// folder that holds one of them.  Folders below those are not refused: the suite's own
// folders in the system folder, say, go with a complete uninstall.  With programFolder
// given (absolute; an empty or relative one refuses every folder), the folders that
// hold the program folder are refused as well, and the program folder itself unless
// DM_GUARD_ALLOW_PROGRAM_FOLDER is set (a complete uninstall removes it).
enum { DM_GUARD_ALLOW_PROGRAM_FOLDER = 1 };
int IsProtectedFolder(const char* folder, const char* programFolder, unsigned flags);

// What the guard compares: the same for every path that reaches the folder.
struct FolderIdentity {
    uint32_t volumeSerial;
    uint32_t indexHigh;
    uint32_t indexLow;
};
// 1 when path opens as a folder; its identity then is in *identity.
int GetFolderIdentity(const char* path, FolderIdentity* identity);
// The same for a file: 1 when path opens as a file that is not a folder.
int GetFileIdentity(const char* path, FolderIdentity* identity);
int FolderIdentity_IsSame(const FolderIdentity* a, const FolderIdentity* b);

// The folders the guard refuses, gathered once for a walk that asks about many folders
// (IsProtectedFolder gathers them at every call).  A set that could not be gathered
// whole (the Windows or system folder unknown, an empty or relative program folder, no
// memory) holds every folder.
enum { PROTECTED_FOLDER_SET_CAPACITY = 256 };
struct ProtectedFolderSet {
    char windowsDir[DM_MAX_PATH];
    char systemDir[DM_MAX_PATH];
    FolderIdentity folders[PROTECTED_FOLDER_SET_CAPACITY];
    int count;
    int isComplete;
};
ProtectedFolderSet* ProtectedFolderSet_Create(const char* programFolder, unsigned flags);
void ProtectedFolderSet_Free(ProtectedFolderSet** setRef);
// IsProtectedFolder's answer from the set gathered before.
int ProtectedFolderSet_Holds(const ProtectedFolderSet* set, const char* folder);
int IsDir(const char* path);
int IsFile(const char* path);
int IsFileReadOnly(const char* path);
uint32_t GetSizeOfFile(const char* path);
int IsDirEmpty(const char* path);
// Asks the guard first (without a program folder), and again for every folder the walk
// enters; a linked folder, named or met, loses only its link.  Changes the process's
// current directory while it runs; no other thread may rely on it.
void RemoveTree(const char* path);

// ---------------------------------------------------------------------------------
// Shortcuts and special folders (Shortcut, Delshcut, Specfldr, Pidl)

// Win32 code.  The shell link operations need COM on the calling thread.
void DeleteShortcutsToFile(const char* folder, const char* target);
void DeleteShortcutsInFolder(const char* folder, const char* target);
// Calls visit with the whole path and the (trimmed) target of every shortcut in folder
// that can be read.  A shortcut whose path would be cut is passed over: it would name
// another file.
typedef void (*ShortcutVisitor)(const char* link, const char* target, void* context);
void ForEachShortcutInFolder(const char* folder, ShortcutVisitor visit, void* context);
// The same for the folders where the shortcuts to a removed file are looked for: the
// Windows folder, Startup, the desktop, and folder (the Start-menu folder; null or ""
// for none).
void ForEachShortcutToCheck(const char* folder, ShortcutVisitor visit, void* context);
int CreateShortcut(const char* linkPath, const char* target);
int GetSpecialFolderPath(int folderId, char* out, int outSize);
// Releases a shell item list (the shell's own record; declared here without its header).
void FreeItemIDList(struct _ITEMIDLIST* itemList);
#ifdef _WINDOWS_
int ResolveShortcut(HWND window, const char* linkPath, char* out, int outSize);
#endif

// ---------------------------------------------------------------------------------
// Display properties sheet detection (Flipper)

// The process that shows the display properties sheet with the suite's page holds a
// hidden top-level window of this class on the sheet's thread; any program can tell
// from it that the page is loaded, and post it WM_FLIPPER_FLIP to bring the sheet to
// the front on that page.
#define DUSKMERE_FLIPPER_CLASS "Duskmere Flipper"

#ifdef _WINDOWS_
#include <prsht.h>

// The same number as PSM_SETCURSEL; posted to the flipper window with 0, 0.
#define WM_FLIPPER_FLIP (WM_USER + 101)

BOOL IsDuskmerePageLoaded(void);
BOOL FlipToDuskmerePage(void);
// The page's side: the flipper window on the sheet's thread, and the page it brings
// up.  Until SetDuskmerePage is called a flip request changes nothing.
HWND CreateFlipperWindow(HINSTANCE instance);
void SetDuskmerePage(HPROPSHEETPAGE page);
void SetDuskmereHwnd(HWND pageWindow);
LRESULT CALLBACK FlipperWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
#endif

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

#ifdef _WINDOWS_
// Posted (not sent) to the list's parent after the user toggled an item: wParam is the
// position, lParam the new state, always CL_Checked or CL_Unchecked.
#define CLN_SELCHANGE (WM_APP + 128)

// One per check list: owned by the list box, reached through its window property
// "CheckList:Params", released when the list box is destroyed.
struct CheckListParams {
    HWND hwndParent;      // receives CLN_SELCHANGE
    WNDPROC prevWndProc;  // the list box's own procedure
    HBITMAP hbmChecked;
    HBITMAP hbmUnchecked;
    HBITMAP hbmGrayed;
    int32_t boxWidth;  // size of every drawn check box: that of hbmChecked
    int32_t boxHeight;
    CL_SelState selState[CL_MAX_ITEMS];
};

// A check list is an owner-drawn list box (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, single
// selection, not sorted) whose items carry a three-state box.  Selection, scrolling and
// the list box's own notifications stay the list box's.  The parent passes its
// WM_MEASUREITEM and WM_DRAWITEM to CheckList_OnMeasureItem and CheckList_OnDrawItem
// (TRUE when the message was for a list box and is answered) and handles CLN_SELCHANGE.
//
// CheckList_Init makes the list box a check list, once, before items are added; FALSE
// when it could not (the list box is then left as it was, holding nothing) or already is
// one.  CheckList_AddItem appends text (its first CL_MAX_ITEM_TEXT characters) with its
// state and returns the position, or a negative value when nothing was added: the list is
// full, the list box refused, or the window is no check list.  Reads outside 0 to 499, or
// of a window that is no check list, give CL_Unchecked; writes there are ignored.
// CheckList_SetSelState repaints the item and notifies nobody.
CheckListParams* GetCheckListParams(HWND list);
BOOL CheckList_Init(HWND list);
int CheckList_AddItem(HWND list, const char* text, CL_SelState state);
CL_SelState CheckList_GetItemSelState(HWND list, int position);
void CheckList_SetSelState(HWND list, int position, CL_SelState state);
int CheckList_GetSelCount(HWND list);
BOOL CheckList_OnMeasureItem(HWND dialog, MEASUREITEMSTRUCT* measure);
BOOL CheckList_OnDrawItem(HWND dialog, DRAWITEMSTRUCT* draw);
LRESULT CALLBACK CheckListSubclassProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// A new bitmap of the system's check box, on the window colour: the unchecked box for
// which 2, the checked box for any other value.  Null on failure.
HBITMAP GetOBMCheckBoxBitmap(int which);
// A new bitmap of source's size and format: source where a one-pixel checkerboard is
// clear, black where it is set.  Null on failure.
HBITMAP CreateGrayedBitmap(HBITMAP source);

// Position (from 0) of the checked one among count buttons with ids firstId upward; the
// last checked one when several are; -1 when none is.
int GetCheckedRadioButton(HWND dialog, int firstId, int count);
// The shell's folder picker, owned by owner and rooted at the desktop, offering file
// system folders only.  TRUE when a folder was picked: its path is in out.  FALSE on
// cancel, when the picked item has no file-system path, or when the path does not fit
// in outSize (a cut path names another folder); out is then left as it was.
BOOL BrowseForFolder(HWND owner, const char* title, char* out, int outSize);
#endif
