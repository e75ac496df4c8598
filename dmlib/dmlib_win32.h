// The Duskmere utility library's Win32 side: the functions that call Windows (files and
// folders, profile functions, the registry, shortcuts, the removal guard, the check list
// and the display-sheet detection).  It includes <windows.h> and the portable half,
// dmlib.h, itself, so it may come first or alone.
#pragma once

#include <windows.h>

#include <prsht.h>

#include "dmlib.h"

// The library has an operation of its own named GetLongPathName; the platform's macro
// of that name must not rename it.
#ifdef GetLongPathName
#undef GetLongPathName
#endif

// ---------------------------------------------------------------------------------
// Path names

// 1 when the name is well formed: the root of its drive has a type (no
// volume is needed) and no name holds one of <>:"|*?.
int IsPathNameValid(const char* path);
// shortPath with every folder and the final name under its long, stored name; the
// length of out, or 0 (out then holds a copy of shortPath) when nothing exists there
// or it holds a wildcard.  *namePart points at the file name inside out.
int GetLongPathName(const char* shortPath, char* out, int outSize, char** namePart);
// The full path of module's file (null: the program); 0 (out empty) when it does not fit
// whole in outSize - 1 and 259 characters.
int GetModulePath(HMODULE module, char* out, int outSize);
// The folder of module's file (null: the program), with its final backslash.
int GetSourcePath(HMODULE module, char* out, int outSize);

// ---------------------------------------------------------------------------------
// INI sections

// The section through the platform's profile functions.
IniSectionList* IniFile_ReadSection(const char* fileName, const char* sectionName);
int IniFile_WriteSection(const char* fileName, const char* sectionName, const IniSectionList* list);

// ---------------------------------------------------------------------------------
// Replace and delete at restart

// destination null deletes source at the next start of the system.
int ReplaceFileOnReboot(const char* destination, const char* source);
int AddFileToWininitIni(const char* destination, const char* source);

// ---------------------------------------------------------------------------------
// Registry

// Every key opened below rootKey is closed again before the call returns.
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

// ---------------------------------------------------------------------------------
// Files, folders and tree removal

// The one guard of every recursive removal.  1 when folder must not be emptied: it
// cannot be identified, or it is (by identity: volume serial number and file index,
// whatever drive letter, share, link or spelling reaches it) a drive or share root or a
// folder where a volume is mounted, the Windows or system folder, a folder the shell
// can name (every CSIDL value that resolves, the known folders where the shell has
// them, the temporary folder), or a folder that holds one of them.  Folders below those are not refused: the suite's own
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
// 1 when path is the folder outer or lies below it, by identity: the way up from path
// meets outer, whatever spelling reaches either.
int IsSameOrInsideFolder(const char* path, const char* outer);
// The same against several folders at once (at most 32), in one climb: bit i is set when
// path is outers[i] or lies below it.
unsigned FindEnclosingFolders(const char* path, const FolderIdentity* outers, int count);
// The same for a caller that knows path's own identity already (*identity).
unsigned FindFoldersEnclosing(const char* path, const FolderIdentity* identity,
                              const FolderIdentity* outers, int count);

// The folders the guard refuses, gathered once for a walk that asks about many folders
// (IsProtectedFolder gathers them at every call).  A set that could not be gathered
// whole (the Windows or system folder unknown, an empty or relative program folder, no
// memory) holds every folder.
enum { PROTECTED_FOLDER_SET_CAPACITY = 1024 };
struct ProtectedFolderSet {
    char windowsDir[DM_MAX_PATH];
    char systemDir[DM_MAX_PATH];
    FolderIdentity folders[PROTECTED_FOLDER_SET_CAPACITY];
    int count;
    int systemCount;      // the first folders, which are the system's; the program folder's follow
    uint32_t rootDrives;  // bit i: the root of drive 'A' + i is among the first folders
    int isComplete;
};
ProtectedFolderSet* ProtectedFolderSet_Create(const char* programFolder, unsigned flags);
// Gathering the system's part of a set asks the shell for every folder it can name and
// identifies each with its ancestors, a tenth of a second under some platforms.  A program that will ask the guard later and
// waits for its user now gathers that part here on a thread of its own; every set
// created afterwards copies it (waiting for the thread if need be) instead of asking
// the shell again, until the next call gathers anew or the drop below.  Without it
// every set is gathered whole.  Call these, and create the sets, on one thread.
void ProtectedFolderSet_GatherAhead(void);
// Sets are gathered whole again (after a change to the shell's folders, say).
void ProtectedFolderSet_DropGatheredAhead(void);
void ProtectedFolderSet_Free(ProtectedFolderSet** setRef);
// IsProtectedFolder's answer from the set gathered before.
int ProtectedFolderSet_Holds(const ProtectedFolderSet* set, const char* folder);
// The same for a caller that goes on with the folder: when the answer is 0, *identity is
// the folder's, opened once for the answer and whatever follows it.
int ProtectedFolderSet_HoldsFolder(const ProtectedFolderSet* set, const char* folder,
                                   FolderIdentity* identity);
// The same, leaving out the program folder and the folders that hold it: whether folder
// is one of the system's own (a root, the Windows or system folder, a shell folder or
// one that holds such a folder).
int ProtectedFolderSet_HoldsSystemFolder(const ProtectedFolderSet* set, const char* folder);
int IsDir(const char* path);
int IsFile(const char* path);
int IsFileReadOnly(const char* path);
uint32_t GetSizeOfFile(const char* path);
int IsDirEmpty(const char* path);
// Asks the guard first (without a program folder), and again for every folder the walk
// enters; a linked folder, named or met, loses only its link.  Works through full paths
// and leaves the process's current directory alone, so it works from any current
// directory, also one that could not be entered again.
void RemoveTree(const char* path);
// The same with a guard gathered before, for a caller that removes many trees.
void RemoveTreeWithGuard(const char* path, const ProtectedFolderSet* guard);
// The same for a caller that has asked the guard about path itself already: identity is
// what ProtectedFolderSet_HoldsFolder gave for path with its answer 0.  Every folder the
// walk enters is still asked about.
void RemoveClearedTree(const char* path, const FolderIdentity* identity,
                       const ProtectedFolderSet* guard);

// ---------------------------------------------------------------------------------
// Shortcuts and special folders

// The shell link operations need COM on the calling thread.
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
// The Windows or the system folder (getFolder is GetWindowsDirectoryA or
// GetSystemDirectoryA) into out, DM_MAX_PATH bytes; 0 and "" when it cannot be had
// whole, since a cut or empty path would stand for another folder.
int GetPlatformFolder(UINT(WINAPI* getFolder)(LPSTR, UINT), char* out);
// Releases a shell item list (the shell's own record; declared here without its header).
void FreeItemIDList(struct _ITEMIDLIST* itemList);
int ResolveShortcut(HWND window, const char* linkPath, char* out, int outSize);

// ---------------------------------------------------------------------------------
// Display properties sheet detection

// Display properties sheet detection (Flipper)

// The process that shows the display properties sheet with the suite's page holds a
// hidden top-level window of this class on the sheet's thread; any program can tell
// from it that the page is loaded, and post it WM_FLIPPER_FLIP to bring the sheet to
// the front on that page.
#define DUSKMERE_FLIPPER_CLASS "Duskmere Flipper"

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

// ---------------------------------------------------------------------------------
// Dialog helpers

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
