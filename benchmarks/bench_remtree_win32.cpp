// What the removal guard costs: one IsProtectedFolder call (it gathers the protected
// folders each time), and a RemoveTree of a tree of folders and files, which asks the
// guard about every folder it enters, beside a plain walk that deletes the same tree.
#include <windows.h>

#include <cstdio>
#include <string>

#include "test_scratch_win32.h"

#include "dmlib_win32.h"

namespace {

constexpr int kCalls = 50;
constexpr int kFanOut = 20;  // folders of the top folder, and folders of each of them
constexpr int kFilesPerFolder = 4;

double NowMs()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / frequency.QuadPart;
}

void AddFiles(const std::string& folder)
{
    for (int i = 0; i < kFilesPerFolder; ++i)
        WriteWholeFile(folder + "\\f" + std::to_string(i) + ".txt", "x");
}

// kFanOut * (kFanOut + 1) folders below top, each with its files.
int LayOutTree(const std::string& top)
{
    CreateDirectoryA(top.c_str(), nullptr);
    int folders = 0;
    for (int i = 0; i < kFanOut; ++i) {
        std::string child = top + "\\d" + std::to_string(i);
        CreateDirectoryA(child.c_str(), nullptr);
        AddFiles(child);
        ++folders;
        for (int j = 0; j < kFanOut; ++j) {
            std::string grandchild = child + "\\e" + std::to_string(j);
            CreateDirectoryA(grandchild.c_str(), nullptr);
            AddFiles(grandchild);
            ++folders;
        }
    }
    return folders;
}

}  // namespace

int main()
{
    ScratchFolder scratch;
    double start = NowMs();
    int refused = 0;
    for (int i = 0; i < kCalls; ++i)
        refused += IsProtectedFolder(scratch.path().c_str(), nullptr, 0);
    double perCall = (NowMs() - start) / kCalls;
    printf("IsProtectedFolder: %.2f ms a call (%d calls, %d refused)\n", perCall, kCalls, refused);

    const std::string guarded = scratch / "guarded";
    const std::string plain = scratch / "plain";
    int folders = LayOutTree(guarded);
    LayOutTree(plain);

    start = NowMs();
    RemoveTree(guarded.c_str());
    double guardedMs = NowMs() - start;
    start = NowMs();
    ScratchFolder::RemoveAll(plain);
    double plainMs = NowMs() - start;
    printf("RemoveTree of %d folders, %d files: %.1f ms (%.3f ms a folder)%s\n", folders,
           folders * kFilesPerFolder, guardedMs, guardedMs / folders,
           Exists(guarded) ? ", NOT REMOVED" : "");
    printf("plain walk of the same tree:    %.1f ms (%.3f ms a folder)\n", plainMs,
           plainMs / folders);
    return 0;
}
