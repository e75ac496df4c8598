// Installing the chosen packages: files copied from the media (a file in use replaced at
// the restart), folders, system edits, shortcuts, shared-file counts, the registration
// in the list of installed programs, and the data files that let the uninstaller take
// exactly this away again.  Every change goes into the journal first, so that a cancel
// or a failure puts the machine back as it was.
#include <windows.h>

#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#include "Datafile.h"
#include "Install.h"
#include "Journal.h"
#include "dmlib_win32.h"
#include "resource.h"

namespace {

const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kDesktopKey[] = "Control Panel\\Desktop";
// Also the most that is copied between two questions about a cancel, since CopyInBlocks reports
// and asks after each block.
const DWORD kCopyBlock = 64 * 1024;

// STEP_CANCELLED and STEP_FAILED both end the run and lead to a rollback; they differ in the exit
// code, and a failure also leaves a text in Run::error through Fail.
enum StepResult { STEP_OK, STEP_CANCELLED, STEP_FAILED };

// The state of one Setup_Install call, handed by reference through the steps. It holds a plain
// pointer to the caller's request, so the request must outlive the run. Two accounts grow side by
// side: journal says how to undo the run now, record says what the uninstaller is to remove later.
struct Run {
    const InstallRequest* request;
    SetupFolders folders;
    std::string startMenu;  // the suite's Start-menu folder
    // Set when InstallShortcut had to make the folder. RunInstall then writes the StartMenu line,
    // which it otherwise leaves out unless the earlier data file had one.
    bool startMenuCreated = false;
    Journal journal;
    // Empty until the first file has to be kept; NewBackupPath makes the folder then, and
    // DropBackups takes an empty name to mean there is nothing to clear.
    std::string backupFolder;
    IniDoc record;                      // what this run installs
    std::vector<std::string> recorded;  // files the installation's data files list already
    // Bytes copied so far, out of total, for the progress display. installedBytes is a separate
    // sum for the registration: with add it starts with the sizes of packages installed before,
    // which are not part of this run's progress.
    uint64_t done = 0;
    uint64_t total = 0;
    uint64_t installedBytes = 0;
    bool restartNeeded = false;
    std::string error;
};

// UndoStep stores a root as its place in this table. RootIndex searches the same table, so a root
// added here has one number in both directions; its loop bound and the check below must grow with
// the table.
HKEY RootKey(uint32_t root)
{
    static const HKEY roots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT,
                                 HKEY_USERS};
    return roots[root < 4 ? root : 0];
}

uint32_t RootIndex(HKEY key)
{
    for (uint32_t i = 0; i < 4; ++i) {
        if (RootKey(i) == key)
            return i;
    }
    return 0;
}

// An observer without the callback means that the run cannot be cancelled.
bool Cancelled(Run& run)
{
    const InstallObserver& observer = run.request->observer;
    return observer.cancelled && observer.cancelled(observer.context);
}

void Report(Run& run, const std::string& item)
{
    const InstallObserver& observer = run.request->observer;
    if (observer.step)
        observer.step(observer.context, item.c_str(), run.done, run.total);
}

// Keeps the first message: the step nearest the cause speaks first, and a later call on the way
// out does not overwrite it. Returning STEP_FAILED lets callers write "return Fail(...)".
StepResult Fail(Run& run, const std::string& what)
{
    if (run.error.empty())
        run.error = what;
    return STEP_FAILED;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The part before the last backslash, or an empty string when there is none: "C:\Games\Suite"
// gives "C:\Games", and "C:" gives "". It is used for registry key paths too, and the loops that
// climb a path rely on the empty result to stop.
std::string FolderOf(const std::string& path)
{
    size_t slash = std::string::npos;
    // Steps by character, not by byte: in a double-byte code page the second byte of a character
    // can have the value of a backslash and must not be taken for a separator.
    for (const char* p = path.c_str(); *p; p = DmText_Next(p)) {
        if (*p == '\\')
            slash = static_cast<size_t>(p - path.c_str());
    }
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// GetShortPathNameA needs a path that exists, so this is of use only after the file has been
// copied. When it fails or the result does not fit, the long path is returned unchanged.
std::string ShortForm(const std::string& path)
{
    char shortPath[DM_MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    return length > 0 && length < sizeof shortPath ? std::string(shortPath) : path;
}

// ---------------------------------------------------------------------------------
// Journalled changes

std::string NewBackupPath(Run& run)
{
    // The process id and tick count set this run's folder apart from one left by another run.
    // CreateDirectoryA fails on a name that is taken, so a folder that already exists is not
    // shared; the empty result then stops the replacement before the file is touched.
    if (run.backupFolder.empty()) {
        char temp[DM_MAX_PATH];
        DWORD length = GetTempPathA(sizeof temp, temp);
        if (length == 0 || length >= sizeof temp)
            return std::string();
        char name[64];
        snprintf(name, sizeof name, "dmsetup-%lu-%lu", GetCurrentProcessId(), GetTickCount());
        std::string folder = std::string(temp) + name;
        if (!CreateDirectoryA(folder.c_str(), nullptr))
            return std::string();
        run.backupFolder = folder;
    }
    char name[32];
    // The journal's length serves as the number. KeepEarlierFile adds a step after each backup it
    // makes, so the next backup gets a higher number: with 7 steps noted the file is "\7.bak", and
    // the one after it is at least "\8.bak".
    snprintf(name, sizeof name, "\\%zu.bak", run.journal.steps.size());
    return run.backupFolder + name;
}

// Makes every missing folder of path's chain, noting each one made; made receives them
// in the order they were made.
bool MakeFolders(Run& run, const std::string& path, std::vector<std::string>* made)
{
    // Ends the recursion: a folder that exists is a success with nothing noted, while an empty
    // path is a failure.
    if (path.empty() || IsDir(path.c_str()))
        return !path.empty();
    // The parent is made first, so the journal lists outer folders before inner ones. RollBack
    // goes backwards and therefore removes the inner ones first, which RemoveDirectoryA needs
    // because it takes only empty folders.
    std::string parent = FolderOf(path);
    if (parent.empty() || parent == path || !MakeFolders(run, parent, made))
        return false;
    // When the call fails but the folder is there now, someone else made it in the meantime. That
    // counts as success, but the folder is neither journalled nor reported in made, so neither a
    // rollback nor the uninstaller treats it as the suite's.
    if (!CreateDirectoryA(path.c_str(), nullptr))
        return IsDir(path.c_str()) != 0;
    UndoStep step;
    step.kind = UNDO_REMOVE_FOLDER;
    step.path = path;
    run.journal.steps.push_back(step);
    if (made)
        made->push_back(path);
    return true;
}

// Keeps the bytes of a file about to be replaced.
bool KeepEarlierFile(Run& run, const std::string& path)
{
    if (!Exists(path)) {
        UndoStep step;
        step.kind = UNDO_DELETE_FILE;
        step.path = path;
        run.journal.steps.push_back(step);
        return true;
    }
    std::string backup = NewBackupPath(run);
    if (backup.empty() || !CopyFileA(path.c_str(), backup.c_str(), FALSE))
        return false;
    UndoStep step;
    step.kind = UNDO_RESTORE_FILE;
    step.path = path;
    step.backup = backup;
    run.journal.steps.push_back(step);
    return true;
}

bool WriteWholeFile(Run& run, const std::string& path, const std::string& text)
{
    if (!KeepEarlierFile(run, path))
        return false;
    // CREATE_ALWAYS is refused on a read-only file, and on a hidden or system file when those
    // attributes are not asked for, so they are cleared first.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as a failure too. The incomplete file is left as it is, because the
    // journal step noted above already covers it.
    return ok && written == text.size();
}

// Notes the keys of subKey's path that do not exist yet, outermost first.
void NoteNewKeys(Run& run, HKEY root, const std::string& subKey)
{
    // Climbs from subKey towards the root until a key exists. With "Software" present and
    // "Software\A\B" wanted, missing becomes "Software\A\B", "Software\A"; the loop below notes
    // them in reverse, so that RollBack deletes B before A and finds A empty.
    std::vector<std::string> missing;
    std::string key = subKey;
    while (!key.empty() && !DoesRegKeyExistEx(root, key.c_str())) {
        missing.push_back(key);
        key = FolderOf(key);
    }
    for (size_t i = missing.size(); i-- > 0;) {
        UndoStep step;
        step.kind = UNDO_REGISTRY_KEY;
        step.root = RootIndex(root);
        step.key = missing[i];
        run.journal.steps.push_back(step);
    }
}

bool SetRegistryValue(Run& run, HKEY root, const std::string& subKey, const std::string& name,
                      DWORD type, const void* data, DWORD size)
{
    // The missing keys have to be looked for before RegCreateKeyExA makes them; afterwards they
    // could not be told from keys that were there before.
    NoteNewKeys(run, root, subKey);
    HKEY key;
    if (RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    UndoStep step;
    step.kind = UNDO_REGISTRY_VALUE;
    step.root = RootIndex(root);
    step.key = subKey;
    step.name = name;
    DWORD oldType = 0;
    DWORD oldSize = 0;
    // A null name addresses the key's default value, which the callers ask for with an empty
    // string.
    const char* valueName = name.empty() ? nullptr : name.c_str();
    // Asks for the size first, then for the bytes. Type and raw data are kept as they are, so a
    // value of another type than the one written now also comes back exactly. A value of zero
    // bytes skips the second call and still counts as existing.
    if (RegQueryValueExA(key, valueName, nullptr, &oldType, nullptr, &oldSize) == ERROR_SUCCESS) {
        std::string old(oldSize, '\0');
        if (oldSize == 0 ||
            RegQueryValueExA(key, valueName, nullptr, &oldType, reinterpret_cast<BYTE*>(&old[0]),
                             &oldSize) == ERROR_SUCCESS) {
            step.existed = true;
            step.type = oldType;
            step.data = old.substr(0, oldSize);
        }
    }
    // Noted before the write, so a write that fails is covered as well.
    run.journal.steps.push_back(step);
    LONG result = RegSetValueExA(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool SetRegistryText(Run& run, HKEY root, const std::string& subKey, const std::string& name,
                     const std::string& text)
{
    // The size includes the ending zero, as REG_SZ data should.
    return SetRegistryValue(run, root, subKey, name, REG_SZ, text.c_str(),
                            static_cast<DWORD>(text.size() + 1));
}

bool ReadProfileKey(const std::string& file, const std::string& section, const std::string& key,
                    std::string* value)
{
    // A default that no line can hold tells a missing key from an empty one.
    const char kMissing[] = "\x01missing\x01";
    char buffer[1024];
    GetPrivateProfileStringA(section.c_str(), key.c_str(), kMissing, buffer, sizeof buffer,
                             file.c_str());
    if (strcmp(buffer, kMissing) == 0)
        return false;
    *value = buffer;
    return true;
}

// The step reuses the registry fields: key holds the section and name holds the key. existed keeps
// a key that was empty apart from one that was missing, since the first must be written back empty
// and the second removed. A file name without a folder, such as "system.ini", is taken by the
// profile functions from the Windows folder.
bool SetProfileKey(Run& run, const std::string& file, const std::string& section,
                   const std::string& key, const std::string& value)
{
    UndoStep step;
    step.kind = UNDO_PROFILE_KEY;
    step.path = file;
    step.key = section;
    step.name = key;
    step.existed = ReadProfileKey(file, section, key, &step.data);
    run.journal.steps.push_back(step);
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
        FALSE;
}

// Takes back one journal step. Results are not reported, so a step that cannot be undone does not
// keep the remaining ones from being tried. Each case depends on the fields its noting function
// filled in.
void Undo(const UndoStep& step)
{
    switch (step.kind) {
    case UNDO_DELETE_FILE:
        SetFileAttributesA(step.path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(step.path.c_str());
        break;
    case UNDO_RESTORE_FILE:
        SetFileAttributesA(step.path.c_str(), FILE_ATTRIBUTE_NORMAL);
        CopyFileA(step.backup.c_str(), step.path.c_str(), FALSE);
        break;
    case UNDO_REMOVE_FOLDER:
        // Only an empty folder goes: what someone put there meanwhile stays.
        RemoveDirectoryA(step.path.c_str());
        break;
    case UNDO_REGISTRY_VALUE: {
        HKEY key;
        if (RegOpenKeyExA(RootKey(step.root), step.key.c_str(), 0, KEY_SET_VALUE, &key) !=
            ERROR_SUCCESS)
            break;
        const char* name = step.name.empty() ? nullptr : step.name.c_str();
        if (step.existed)
            RegSetValueExA(key, name, 0, step.type, reinterpret_cast<const BYTE*>(step.data.data()),
                           static_cast<DWORD>(step.data.size()));
        else
            RegDeleteValueA(key, name);
        RegCloseKey(key);
        break;
    }
    case UNDO_REGISTRY_KEY:
        // Asked again at this point because another program may have stored something under the
        // key since; such a key stays.
        if (IsRegKeyEmpty(RootKey(step.root), step.key.c_str()))
            RegDeleteKeyA(RootKey(step.root), step.key.c_str());
        break;
    case UNDO_PROFILE_KEY:
        // A null value makes WritePrivateProfileStringA delete the key, which is right for one
        // that this run added.
        WritePrivateProfileStringA(step.key.c_str(), step.name.c_str(),
                                   step.existed ? step.data.c_str() : nullptr, step.path.c_str());
        break;
    case UNDO_SCREEN_SAVER:
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, step.existed ? TRUE : FALSE, nullptr,
                              SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
        break;
    }
}

// Newest change first. When one value was changed twice, the second step holds the result of the
// first and the first holds the original, so only the backward order ends with the original.
void RollBack(Run& run)
{
    for (size_t i = run.journal.steps.size(); i-- > 0;)
        Undo(run.journal.steps[i]);
}

// Must come after RollBack, which copies from these files. It also runs after a success, when the
// backups are no longer needed.
void DropBackups(Run& run)
{
    if (run.backupFolder.empty())
        return;
    for (const UndoStep& step : run.journal.steps) {
        if (!step.backup.empty())
            DeleteFileA(step.backup.c_str());
    }
    RemoveDirectoryA(run.backupFolder.c_str());
}

// ---------------------------------------------------------------------------------
// Files

enum CopyResult { COPY_DONE, COPY_CANCELLED, COPY_FAILED, COPY_IN_USE };

// Overwrites destination and adds to run.done as it goes. The caller must have journalled
// destination already, because a cancel or an error leaves a partial file there. COPY_IN_USE is
// returned before a block is read, so the second copy in ReplaceAtRestart does not count the same
// bytes twice.
CopyResult CopyInBlocks(Run& run, const std::string& source, const std::string& destination)
{
    HANDLE in = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return COPY_FAILED;
    SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE out = CreateFileA(destination.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        // Read at once, since CloseHandle may change the last error. A file held open by a program
        // gives a sharing violation, while a running program's file can give access denied; both
        // are answered by trying a replacement at the restart.
        DWORD why = GetLastError();
        CloseHandle(in);
        return why == ERROR_SHARING_VIOLATION || why == ERROR_ACCESS_DENIED ? COPY_IN_USE
                                                                            : COPY_FAILED;
    }
    // Static to keep 64 KB off the stack. The buffer is shared by all calls, so two copies must
    // not run at the same time.
    static char block[kCopyBlock];
    CopyResult result = COPY_DONE;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, block, sizeof block, &got, nullptr)) {
            result = COPY_FAILED;
            break;
        }
        // A successful read of zero bytes is the end of the file; an empty source thus gives an
        // empty destination.
        if (got == 0)
            break;
        DWORD written = 0;
        if (!WriteFile(out, block, got, &written, nullptr) || written != got) {
            result = COPY_FAILED;
            break;
        }
        run.done += got;
        Report(run, destination);
        // Asked after the last block as well, so a cancel there still discards a file that has
        // been copied in full.
        if (Cancelled(run)) {
            result = COPY_CANCELLED;
            break;
        }
    }
    FILETIME created, accessed, written;
    // The file keeps the times it has on the media. This is done after the last write, which would
    // otherwise set a new time, and while both handles are open.
    if (result == COPY_DONE && GetFileTime(in, &created, &accessed, &written))
        SetFileTime(out, &created, &accessed, &written);
    CloseHandle(out);
    CloseHandle(in);
    return result;
}

// A file that is in use goes in beside it under another name and takes its place at
// the next start of the system.
StepResult ReplaceAtRestart(Run& run, const std::string& source, const std::string& destination)
{
    char temp[DM_MAX_PATH];
    // With 0 as its number the call also creates the file, which reserves the name. It lies in the
    // destination's own folder because a delayed move cannot go to another volume.
    if (!GetTempFileNameA(FolderOf(destination).c_str(), "dms", 0, temp))
        return Fail(run, "cannot write beside " + destination);
    // Noted before the copy, so that a cancel in the middle of it removes the partial file as
    // well.
    UndoStep step;
    step.kind = UNDO_DELETE_FILE;
    step.path = temp;
    run.journal.steps.push_back(step);
    CopyResult copied = CopyInBlocks(run, source, temp);
    if (copied == COPY_CANCELLED)
        return STEP_CANCELLED;
    // The library's delayed move is made for deletions and leaves a file that is there
    // at the restart in place; a replacement asks the platform to replace it, and falls
    // back on the library where delayed moves are not supported.
    if (copied != COPY_DONE ||
        (!MoveFileExA(temp, destination.c_str(),
                      MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) &&
         !ReplaceFileOnReboot(destination.c_str(), temp)))
        return Fail(run, "cannot replace " + destination);
    // Turns the exit code of a successful run into SETUP_DONE_RESTART; until the restart the old
    // file is still the one in use.
    run.restartNeeded = true;
    return STEP_OK;
}

bool IsRecordedBefore(const Run& run, const std::string& path)
{
    for (const std::string& recorded : run.recorded) {
        if (SameName(recorded, path))
            return true;
    }
    return false;
}

// Other programs may use a shared file: the platform counts its users.  A file that was
// there before without a count has at least one user besides the suite.
bool CountSharedUse(Run& run, const std::string& path, bool existedBefore)
{
    DWORD count = 0;
    DWORD type = 0;
    DWORD size = sizeof count;
    HKEY key;
    bool counted = false;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_QUERY_VALUE, &key) ==
        ERROR_SUCCESS) {
        counted = RegQueryValueExA(key, path.c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(&count), &size) == ERROR_SUCCESS &&
            type == REG_DWORD;
        RegCloseKey(key);
    }
    // The installation counted it already: an upgrade uses it no more than before.
    if (counted && IsRecordedBefore(run, path))
        return true;
    // A count of 3 becomes 4. Without a count, a file that was there gets 2, one for its earlier
    // user and one for the suite, and a new file gets 1. The write goes through the journal, so a
    // rollback restores the old count or removes the value.
    DWORD newCount = counted ? count + 1 : (existedBefore ? 2 : 1);
    return SetRegistryValue(run, HKEY_LOCAL_MACHINE, kSharedDllsKey, path, REG_DWORD, &newCount,
                            sizeof newCount);
}

// Compares the paths as the description writes them, before expansion, so shortcut and file must
// name the place in the same way.
bool IsShortcutTarget(const SetupPkg& package, const std::string& destination)
{
    for (const SetupShortcut& shortcut : package.shortcuts) {
        if (SameName(shortcut.target, destination))
            return true;
    }
    return false;
}

// Folders made on the way to a file are listed with both flags "N". A folder that cannot be
// encoded fails the run, as the uninstaller would not find it again.
StepResult RecordFolders(Run& run, const std::string& section, const std::vector<std::string>& made)
{
    for (const std::string& folder : made) {
        std::string encoded;
        if (!DataFile_EncodePath(folder, run.folders, &encoded))
            return Fail(run, "the uninstaller could not name " + folder);
        DataFile_AddEntry(run.record, section, DATA_FOLDER, "N,N," + encoded);
    }
    return STEP_OK;
}

StepResult InstallFile(Run& run, const SetupPkg& package, const SetupFile& file)
{
    std::string destination;
    std::string encoded;
    // The encoded path is worked out before anything is changed, so a file that the data file
    // could not name is never copied.
    if (!ExpandSetupPath(file.destination, run.folders, &destination) ||
        !DataFile_EncodePath(destination, run.folders, &encoded))
        return Fail(run, "the path of " + file.destination + " is too long");
    Report(run, destination);
    std::vector<std::string> made;
    if (!MakeFolders(run, FolderOf(destination), &made))
        return Fail(run, "cannot make the folder of " + destination);
    StepResult recorded = RecordFolders(run, package.section, made);
    if (recorded != STEP_OK)
        return recorded;
    // Has to be asked before KeepEarlierFile and the copy; CountSharedUse decides between 1 and 2
    // users by it.
    const bool existedBefore = Exists(destination);
    if (!KeepEarlierFile(run, destination))
        return Fail(run, "cannot keep the earlier " + destination);
    const std::string source = run.request->media + "\\" + file.source;
    CopyResult copied = CopyInBlocks(run, source, destination);
    if (copied == COPY_CANCELLED)
        return STEP_CANCELLED;
    if (copied == COPY_IN_USE) {
        // The first attempt did not open the destination and so left its contents alone.
        // ReplaceAtRestart journals its own temporary file.
        StepResult replaced = ReplaceAtRestart(run, source, destination);
        if (replaced != STEP_OK)
            return replaced;
    } else if (copied != COPY_DONE) {
        return Fail(run, "cannot copy " + file.source + " to " + destination);
    }
    if (file.shared && !CountSharedUse(run, destination, existedBefore))
        return Fail(run, "cannot count the users of " + destination);
    run.installedBytes += file.size;
    // The second flag tells whether the file has shortcuts to remove: set by the description, or
    // because a shortcut of this package points at it. A plain file gives "N,N," and its path, a
    // shortcut's target "N,Y," and its path.
    const bool shortcuts = file.deleteShortcuts || IsShortcutTarget(package, file.destination);
    std::string entry = std::string(file.deleteAtRestart ? "Y" : "N") + "," +
        (shortcuts ? "Y" : "N") + "," + encoded;
    DataFile_AddEntry(run.record, package.section, DATA_FILE, entry);
    return STEP_OK;
}

StepResult InstallFolder(Run& run, const SetupPkg& package, const SetupFolder& folder)
{
    std::string path;
    if (!ExpandSetupPath(folder.path, run.folders, &path))
        return Fail(run, "the path of " + folder.path + " is too long");
    std::vector<std::string> made;
    // made stays empty when the folder was there already, and then nothing is recorded for it. For
    // "A\B" with neither present, made is A, B: A is listed with "N,N" and B with the
    // description's flags.
    if (!MakeFolders(run, path, &made))
        return Fail(run, "cannot make " + path);
    // Only folders this run made are the suite's; the last one made is the listed one and
    // takes its flags.
    for (size_t i = 0; i < made.size(); ++i) {
        std::string encoded;
        if (!DataFile_EncodePath(made[i], run.folders, &encoded))
            return Fail(run, "the uninstaller could not name " + made[i]);
        const bool listed = i + 1 == made.size();
        std::string flags = listed
            ? std::string(folder.shared ? "Y" : "N") + "," + (folder.removeAlways ? "Y" : "N")
            : "N,N";
        DataFile_AddEntry(run.record, package.section, DATA_FOLDER, flags + "," + encoded);
    }
    return STEP_OK;
}

// ---------------------------------------------------------------------------------
// System edits

std::string ExpandValue(const Run& run, const std::string& value)
{
    std::string expanded;
    return ExpandSetupPath(value, run.folders, &expanded) ? expanded : value;
}

// Looks for word as a whole among the blank-separated words, without regard to case: "a.exe" is
// found in "b.exe A.EXE" but not in "aa.exe". Empty stretches between two blanks are skipped, and
// an empty word is never found.
bool HasWord(const std::string& words, const std::string& word)
{
    size_t start = 0;
    while (start <= words.size()) {
        size_t end = words.find(' ', start);
        if (end == std::string::npos)
            end = words.size();
        if (end > start && SameName(words.substr(start, end - start), word))
            return true;
        start = end + 1;
    }
    return false;
}

// Joins the edit's fields with commas in the order of their indexes, with file and value as they
// were really written in place of the description's text. For the screen saver this gives
// "N,N,N,IniFile,system.ini,boot,SCRNSAVE.EXE," and the short path.
std::string EditEntry(const SetupEdit& edit, const std::string& file, const std::string& value)
{
    std::string entry;
    for (int i = 0; i < EDIT_FIELD_COUNT; ++i) {
        if (i > 0)
            entry += ",";
        entry += i == EDIT_FILE ? file : i == EDIT_VALUE ? value : edit.fields[i];
    }
    return entry;
}

// Makes one edit and then records it. An edit that changed nothing returns before the recording,
// so that the uninstaller does not undo what the suite did not do.
StepResult InstallEdit(Run& run, const SetupPkg& package, const SetupEdit& edit)
{
    const std::string& section = edit.fields[EDIT_SECTION];
    const std::string& key = edit.fields[EDIT_KEY];
    std::string value = ExpandValue(run, edit.fields[EDIT_VALUE]);
    std::string file = ExpandValue(run, edit.fields[EDIT_FILE]);
    switch (edit.kind) {
    case EDITKIND_WININI:
    case EDITKIND_SYSTEMINI: {
        const std::string ini = edit.kind == EDITKIND_WININI ? "win.ini" : "system.ini";
        // The uninstaller looks for a path in its short form, as it stands in the line.
        value = ShortForm(value);
        std::string words;
        // The result is not needed: a missing key leaves words empty, just like a key without a
        // value, and the new word then stands alone.
        ReadProfileKey(ini, section, key, &words);
        // A word that was there before is not the suite's to take away.
        if (HasWord(words, value))
            return STEP_OK;
        // Appends to the line instead of replacing it, as other programs keep their words there:
        // "C:\A.EXE" becomes "C:\A.EXE C:\B.EXE".
        std::string line = words.empty() ? value : words + " " + value;
        if (!SetProfileKey(run, ini, section, key, line))
            return Fail(run, "cannot write " + ini);
        break;
    }
    case EDITKIND_INIFILE:
        if (!SetProfileKey(run, file, section, key, value))
            return Fail(run, "cannot write " + file);
        break;
    case EDITKIND_REGKEY: {
        char rootName[100];
        char subKey[1000];
        HKEY root = SplitRegistryKeyString(section.c_str(), rootName, sizeof rootName, subKey,
                                           sizeof subKey)
            ? GetMasterKeyFromString(rootName)
            : nullptr;
        if (!root)
            return Fail(run, "no registry key " + section);
        bool ok = true;
        // An edit without a value name asks for the key itself. RegCreateKeyExA also succeeds on a
        // key that exists, and NoteNewKeys notes just the missing ones, so a rollback leaves an
        // existing key in place.
        if (key.empty()) {
            NoteNewKeys(run, root, subKey);
            HKEY created;
            ok = RegCreateKeyExA(root, subKey, 0, nullptr, 0, KEY_READ, nullptr, &created,
                                 nullptr) == ERROR_SUCCESS;
            if (ok)
                RegCloseKey(created);
        } else {
            // "@" stands for the key's default value, which SetRegistryValue expects as an empty
            // name.
            ok = SetRegistryText(run, root, subKey, key == "@" ? std::string() : key, value);
        }
        if (!ok)
            return Fail(run, "cannot write " + section);
        break;
    }
    }
    DataFile_AddEntry(run.record, package.section, DATA_SYSTEM_EDIT, EditEntry(edit, file, value));
    return STEP_OK;
}

// ---------------------------------------------------------------------------------
// Shortcuts

StepResult InstallShortcut(Run& run, const SetupPkg& package, const SetupShortcut& shortcut)
{
    std::string target;
    if (!ExpandSetupPath(shortcut.target, run.folders, &target))
        return Fail(run, "no target " + shortcut.target);
    std::string folder;
    if (shortcut.place == SHORTCUT_START_MENU) {
        folder = run.startMenu;
        if (!IsDir(folder.c_str())) {
            // Null for made: the folder is journalled for a rollback but gets no folder entry
            // under the package. It reaches the data file through startMenuCreated and the
            // StartMenu line instead.
            if (!MakeFolders(run, folder, nullptr))
                return Fail(run, "cannot make " + folder);
            run.startMenuCreated = true;
        }
    } else {
        char desktop[DM_MAX_PATH];
        if (!GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, desktop, sizeof desktop))
            return Fail(run, "no desktop folder");
        folder = desktop;
    }
    const std::string link = folder + "\\" + shortcut.name;
    if (link.size() >= DM_MAX_PATH)
        return Fail(run, "the path of " + link + " is too long");
    // A shortcut of the same name is kept like any other file, so a rollback brings back the old
    // link or deletes the new one.
    if (!KeepEarlierFile(run, link) || !CreateShortcut(link.c_str(), target.c_str()))
        return Fail(run, "cannot make the shortcut " + link);
    // The uninstaller finds the shortcut by its target; a link it can name is also
    // listed, so that it goes even when its target was moved.
    std::string encoded;
    // Not being able to encode the link is no failure here, because the target still leads the
    // uninstaller to it.
    if (DataFile_EncodePath(link, run.folders, &encoded))
        DataFile_AddEntry(run.record, package.section, DATA_FILE, "N,N," + encoded);
    return STEP_OK;
}

// ---------------------------------------------------------------------------------
// The whole run

bool IsSaverFile(const SetupFile& file)
{
    const size_t n = file.destination.size();
    // The length test also protects the subtraction, which would wrap around for a name shorter
    // than four characters. ".scr" alone does not count.
    return n > 4 && SameName(file.destination.substr(n - 4), ".scr");
}

StepResult UseAsScreenSaver(Run& run, const SetupPkg& package, const SetupFile& file)
{
    std::string saver;
    if (!ExpandSetupPath(file.destination, run.folders, &saver))
        return Fail(run, "no screen saver path");
    // Relies on InstallFile having put the file in place just before, as the short form exists
    // only for an existing path.
    const std::string value = ShortForm(saver);
    if (!SetProfileKey(run, "system.ini", "boot", "SCRNSAVE.EXE", value))
        return Fail(run, "cannot choose the screen saver");
    // Recorded as the key of an INI file: the uninstaller keeps the lines of [boot] and
    // takes only a word out of them, which would leave the key behind with no saver.
    SetupEdit edit;
    edit.kind = EDITKIND_INIFILE;
    const char* fields[] = {"N", "N", "N", "IniFile", "", "boot", "SCRNSAVE.EXE", ""};
    for (int i = 0; i < EDIT_FIELD_COUNT; ++i)
        edit.fields[i] = fields[i];
    DataFile_AddEntry(run.record, package.section, DATA_SYSTEM_EDIT,
                      EditEntry(edit, "system.ini", value));

    // The activation lands in the user's desktop settings; its value is kept as it was so
    // that a rollback leaves no trace of it.
    UndoStep active;
    // This step must stand before the UNDO_SCREEN_SAVER step. Undoing that one calls
    // SystemParametersInfoA, which writes the setting again; going backwards, this step comes
    // after it and has the last word on the stored value, or removes it when there was none.
    active.kind = UNDO_REGISTRY_VALUE;
    active.root = RootIndex(HKEY_CURRENT_USER);
    active.key = kDesktopKey;
    active.name = "ScreenSaveActive";
    char old[64];
    active.existed = GetRegistryStringValue(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveActive", old,
                                            sizeof old) != 0;
    if (active.existed) {
        active.type = REG_SZ;
        // The ending zero is part of the stored data, since Undo writes back exactly these bytes.
        active.data.assign(old, strlen(old) + 1);
    }
    run.journal.steps.push_back(active);
    UndoStep step;
    step.kind = UNDO_SCREEN_SAVER;
    BOOL wasActive = FALSE;
    // Read before the activation below, so that the step holds the earlier state.
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &wasActive, 0);
    step.existed = wasActive != FALSE;
    run.journal.steps.push_back(step);
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr,
                          SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    return STEP_OK;
}

// The order matters. Folders come first: had a file made a listed folder, InstallFolder would find
// it there and not record its flags. Edits and shortcuts come after the files because they may
// refer to them, and a short path can be had only once its file exists.
StepResult InstallPackage(Run& run, const SetupPkg& package)
{
    for (const SetupFolder& folder : package.folders) {
        StepResult result = InstallFolder(run, package, folder);
        if (result != STEP_OK)
            return result;
    }
    for (const SetupFile& file : package.files) {
        StepResult result = InstallFile(run, package, file);
        if (result == STEP_OK && run.request->useAsScreenSaver && IsSaverFile(file))
            result = UseAsScreenSaver(run, package, file);
        // Asked after the file is complete and recorded, which also covers files too small to give
        // the copy loop much chance to ask. Edits and shortcuts are not interrupted one by one;
        // the question at the end catches a cancel made during them.
        if (result == STEP_OK && Cancelled(run))
            result = STEP_CANCELLED;
        if (result != STEP_OK)
            return result;
    }
    for (const SetupEdit& edit : package.edits) {
        StepResult result = InstallEdit(run, package, edit);
        if (result != STEP_OK)
            return result;
    }
    for (const SetupShortcut& shortcut : package.shortcuts) {
        StepResult result = InstallShortcut(run, package, shortcut);
        if (result != STEP_OK)
            return result;
    }
    return Cancelled(run) ? STEP_CANCELLED : STEP_OK;
}

StepResult Register(Run& run)
{
    const PackageDescription& description = *run.request->description;
    const std::string key = kUninstallKey + description.product;
    const std::string& base = run.folders.base;
    const std::string uninstaller = base + "\\uninstall.exe";
    // Rounded up to whole kilobytes: 1 byte gives 1, and 2049 bytes give (2049 + 1023) / 1024 = 3.
    DWORD kilobytes = static_cast<DWORD>((run.installedBytes + 1023) / 1024);
    // The chain stops at the first value that fails. Those written before it are in the journal
    // and go with the rollback.
    bool ok = SetRegistryText(run, HKEY_LOCAL_MACHINE, key, "DisplayName", description.product) &&
        SetRegistryText(run, HKEY_LOCAL_MACHINE, key, "UninstallString",
                        "\"" + uninstaller + "\"") &&
        SetRegistryText(run, HKEY_LOCAL_MACHINE, key, "DisplayIcon", uninstaller + ",0") &&
        SetRegistryText(run, HKEY_LOCAL_MACHINE, key, "Publisher", description.publisher) &&
        SetRegistryText(run, HKEY_LOCAL_MACHINE, key, "DisplayVersion", description.version) &&
        SetRegistryText(run, HKEY_LOCAL_MACHINE, key, "InstallLocation", base) &&
        SetRegistryValue(run, HKEY_LOCAL_MACHINE, key, "EstimatedSize", REG_DWORD, &kilobytes,
                         sizeof kilobytes);
    if (!ok)
        return Fail(run, "cannot register the suite");
    // Lists the key itself, with file, value name and value empty, so the uninstaller has the
    // whole registration to remove. It stands under "Overall" because it belongs to no single
    // package.
    DataFile_AddEntry(run.record, "Overall", DATA_SYSTEM_EDIT,
                      "N,N,N,RegKey,,HKEY_LOCAL_MACHINE\\" + key + ",,");
    return STEP_OK;
}

// "uninstall.inf" gets this run's packages: added to it with /A; otherwise it lists this
// run alone, and what it listed before moves on to "previous.inf", so that a complete
// uninstall still reaches the earlier installation's items.
StepResult WriteDataFiles(Run& run, bool hadCurrent, const IniDoc& current, const IniDoc& previous)
{
    const std::string uninstallInf = run.folders.base + "\\uninstall.inf";
    const std::string previousInf = run.folders.base + "\\previous.inf";
    // Without an earlier "uninstall.inf" this is written unchanged, even with add. If the file
    // listed A and this run installs B, add leads to A and B in it; without add it lists B, and A
    // joins whatever "previous.inf" held.
    IniDoc written = run.record;
    if (run.request->add && hadCurrent) {
        written = current;
        DataFile_Merge(written, run.record);
    } else if (hadCurrent) {
        IniDoc earlier = previous;
        DataFile_Merge(earlier, current);
        // Both files go through WriteWholeFile and so through the journal: a failure at the second
        // one also restores the first.
        if (!WriteWholeFile(run, previousInf, IniDoc_Format(earlier)))
            return Fail(run, "cannot write " + previousInf);
    }
    if (!WriteWholeFile(run, uninstallInf, IniDoc_Format(written)))
        return Fail(run, "cannot write " + uninstallInf);
    return STEP_OK;
}

// A negative parent marks a package at the top, which is listed under "Overall"; otherwise parent
// is an index into the same request.packages.
std::string ParentSection(const InstallRequest& request, int index)
{
    const int parent = request.packages[index].parent;
    return parent < 0 ? "Overall" : request.packages[parent].package->section;
}

// Names the package in its parent's list and the parent in its own, up to "Overall": a
// package added to an installation may hang below one installed before.
void ListWithAncestors(Run& run, int index)
{
    const InstallRequest& request = *run.request;
    // Climbs to the top first and records on the way back, so a parent is listed before its child.
    // For C under B under A the order is A in "Overall", B in A, C in B. Ancestors are listed even
    // when they were not chosen for this run.
    if (request.packages[index].parent >= 0)
        ListWithAncestors(run, request.packages[index].parent);
    const SetupPkg& package = *request.packages[index].package;
    DataFile_AddPackage(run.record, ParentSection(request, index), package.section, package.name,
                        package.description);
}

// Reads the old data files, installs the chosen packages, registers the suite and writes the new
// data files, stopping at the first step that is not STEP_OK. It does not undo anything itself;
// Setup_Install does so by the result.
StepResult RunInstall(Run& run)
{
    const InstallRequest& request = *run.request;
    const std::string uninstallInf = run.folders.base + "\\uninstall.inf";
    const std::string previousInf = run.folders.base + "\\previous.inf";
    IniDoc current;
    IniDoc previous;
    // Read before anything is changed, since WriteDataFiles later overwrites both files. A file
    // that cannot be read leaves its document empty, which the rest of the run treats as an
    // installation without earlier items.
    const bool hadCurrent = Setup_ReadIniFile(uninstallInf, &current);
    Setup_ReadIniFile(previousInf, &previous);
    // CountSharedUse looks here to see whether a shared file was counted by an earlier run, so the
    // list has to be complete, with both data files in it, before the first file is installed.
    run.recorded = DataFile_FilePaths(current, run.folders);
    // The registration's size counts the packages installed before as well.
    if (request.add) {
        for (const std::string& section : DataFile_PackageSections(current)) {
            for (const PackageRef& ref : request.packages) {
                if (SameName(ref.package->section, section))
                    run.installedBytes += SetupPkg_OwnSize(*ref.package);
            }
        }
    }
    for (const std::string& path : DataFile_FilePaths(previous, run.folders))
        run.recorded.push_back(path);

    IniSection& overall = IniDoc_Add(run.record, "Overall");
    IniSection_Set(overall, "Name", request.description->product);
    IniSection_Set(overall, "SourcePath", request.media);

    // The total must be known before the first report, which comes with the first file.
    for (size_t i = 0; i < request.packages.size(); ++i) {
        run.total += request.chosen[i] ? SetupPkg_OwnSize(*request.packages[i].package) : 0;
    }
    // Made before the packages, so its step lies at the start of the journal and a rollback tries
    // to remove it after everything inside. Null keeps it out of the packages' folder entries.
    if (!MakeFolders(run, run.folders.base, nullptr))
        return Fail(run, "cannot make " + run.folders.base);
    for (size_t i = 0; i < request.packages.size(); ++i) {
        if (!request.chosen[i])
            continue;
        ListWithAncestors(run, static_cast<int>(i));
        StepResult result = InstallPackage(run, *request.packages[i].package);
        if (result != STEP_OK)
            return result;
    }
    // The Start-menu folder goes whole with a complete uninstall: only one the suite made.
    const IniSection* earlier = IniDoc_Find(current, "Overall");
    // The section is looked up again instead of using overall from above: packages and entries
    // recorded since may have added sections, and a growing vector moves its elements and leaves
    // the old reference dangling.
    if (run.startMenuCreated || (earlier && !IniSection_GetText(*earlier, "StartMenu").empty()))
        IniSection_Set(*IniDoc_Find(run.record, "Overall"), "StartMenu", run.startMenu);
    // Comes after the packages because the registered size is complete only now, and before the
    // data files because it adds an entry to the record they are written from.
    StepResult result = Register(run);
    if (result != STEP_OK)
        return result;
    return WriteDataFiles(run, hadCurrent, current, previous);
}

// Both calls return the length needed when the buffer is too small, so a length of at least its
// size is a failure, as is 0.
bool KnownFolder(bool system, std::string* out)
{
    char folder[DM_MAX_PATH];
    UINT length = system ? GetSystemDirectoryA(folder, sizeof folder)
                         : GetWindowsDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder)
        return false;
    RemoveTrailingBackslash(folder);
    *out = folder;
    return true;
}

}  // namespace

bool Setup_ReadIniFile(const std::string& path, IniDoc* doc)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD size = GetFileSize(file, nullptr);
    std::string text(size == INVALID_FILE_SIZE ? 0 : size, '\0');
    DWORD got = 0;
    // Succeeds only when the whole file was read. An empty file is valid and skips the read. On
    // failure doc is left untouched, which RunInstall and Setup_FindInstalled rely on when they
    // pass an empty one.
    bool ok = size != INVALID_FILE_SIZE &&
        (size == 0 || ReadFile(file, &text[0], size, &got, nullptr)) && got == size;
    CloseHandle(file);
    if (ok)
        *doc = IniDoc_Parse(text.data(), text.size());
    return ok;
}

bool Setup_FullFolder(const std::string& folder, std::string* full)
{
    char path[DM_MAX_PATH];
    char* name = nullptr;
    // A relative name is completed from the current folder. A result that does not fit gives the
    // length needed, which the next test refuses; full is set only on success.
    DWORD length = GetFullPathNameA(folder.c_str(), sizeof path, path, &name);
    if (folder.empty() || length == 0 || length >= sizeof path)
        return false;
    RemoveTrailingBackslash(path);
    // A drive letter and a colon alone is no folder to install into.
    if (strlen(path) < 3 || !IsPathNameValid(path))
        return false;
    *full = path;
    return true;
}

int Setup_CheckDestination(const std::string& folder)
{
    std::string full;
    if (!Setup_FullFolder(folder, &full))
        return IDS_BAD_FOLDER;
    // An existing folder is asked by identity; one that does not exist yet names no
    // folder of the system, but the nearest one that does must take new folders.
    std::string existing = full;
    // Climbs to the nearest folder that exists: for "C:\Games\Suite" with only "C:\Games" present,
    // existing becomes "C:\Games" and the write test is made there.
    while (!existing.empty() && !IsDir(existing.c_str()))
        existing = FolderOf(existing);
    if (existing.empty())
        return IDS_BAD_FOLDER;
    if (existing == full && IsProtectedFolder(full.c_str(), nullptr, 0))
        return IDS_PROTECTED_FOLDER;
    char probe[DM_MAX_PATH];
    // Creating a real file is the test, since it meets the same permissions and write protection
    // as the installation will. The file is deleted at once, so the check leaves nothing behind.
    if (!GetTempFileNameA(existing.c_str(), "dms", 0, probe))
        return IDS_FOLDER_NOT_WRITABLE;
    DeleteFileA(probe);
    return 0;
}

std::string Setup_DefaultDestination(const PackageDescription& description)
{
    char programs[DM_MAX_PATH];
    if (!GetSpecialFolderPath(CSIDL_PROGRAM_FILES, programs, sizeof programs))
        strcpy(programs, "C:\\Program Files");
    RemoveTrailingBackslash(programs);
    return std::string(programs) + "\\" + description.folderName;
}

void Setup_FindInstalled(const std::string& folder, const std::vector<PackageRef>& packages,
                         std::vector<bool>* installed)
{
    // Sets the size and clears earlier marks, so the caller may pass the same vector again for
    // another folder.
    installed->assign(packages.size(), false);
    std::vector<std::string> sections;
    for (const char* name : {"uninstall.inf", "previous.inf"}) {
        IniDoc doc;
        // A data file that is missing or unreadable adds no sections; with neither present,
        // nothing is marked.
        if (Setup_ReadIniFile(folder + "\\" + name, &doc)) {
            for (const std::string& section : DataFile_PackageSections(doc))
                sections.push_back(section);
        }
    }
    for (size_t i = 0; i < packages.size(); ++i) {
        for (const std::string& section : sections) {
            if (SameName(section, packages[i].package->section))
                (*installed)[i] = true;
        }
    }
}

bool Setup_MeasurePayload(PackageDescription* description, const std::string& media,
                          std::string* error)
{
    // The flattened list is temporary, but its entries point at the packages of description, so
    // the sizes set below stay there. Setup_Install adds these sizes up for the registration and
    // must therefore run after this.
    for (PackageRef& ref : PackageDescription_Flatten(description->root)) {
        for (SetupFile& file : ref.package->files) {
            WIN32_FILE_ATTRIBUTE_DATA data;
            // A folder that happens to have the file's name counts as missing, as it could not be
            // copied.
            if (!GetFileAttributesExA((media + "\\" + file.source).c_str(), GetFileExInfoStandard,
                                      &data) ||
                (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                if (error)
                    *error = "the media lack " + file.source;
                return false;
            }
            file.size = data.nFileSizeLow;
        }
    }
    return true;
}

// Sets up the run and turns its outcome into an exit code. The folders are looked up first because
// every path of the description is expanded against them; a failure there returns before anything
// has been changed, so no rollback is needed.
int Setup_Install(const InstallRequest& request, std::string* error)
{
    Run run;
    run.request = &request;
    run.folders.base = request.destination;
    char programs[DM_MAX_PATH];
    if (!KnownFolder(false, &run.folders.windows) || !KnownFolder(true, &run.folders.system) ||
        !GetSpecialFolderPath(CSIDL_PROGRAMS, programs, sizeof programs)) {
        if (error)
            *error = "the system's folders are unknown";
        return SETUP_FAILED;
    }
    RemoveTrailingBackslash(programs);
    run.startMenu = std::string(programs) + "\\" + request.description->folderName;

    StepResult result = RunInstall(run);
    // A cancel and a failure are taken back alike, and this has to happen before DropBackups
    // deletes the copies it restores from.
    if (result != STEP_OK)
        RollBack(run);
    DropBackups(run);
    // Written on every outcome that gets here: empty after a success or a cancel, the first
    // failure's text otherwise.
    if (error)
        *error = run.error;
    if (result == STEP_CANCELLED)
        return SETUP_CANCELLED;
    if (result == STEP_FAILED)
        return SETUP_FAILED;
    return run.restartNeeded ? SETUP_DONE_RESTART : SETUP_DONE;
}
