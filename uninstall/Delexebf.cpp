// The text of the self-deletion batch.
#include <stdio.h>
#include <string.h>

#include "Delexebf.h"
#include "dmlib.h"

namespace {

// Accumulates the batch text; once a piece does not fit, the whole text is void.
class BatchText {
public:
    // A size of zero or less voids the text at once, so Put never writes through out_.
    BatchText(char* out, int outSize) : out_(out), size_(outSize), length_(0), fits_(true)
    {
        if (size_ > 0)
            out_[0] = '\0';
        else
            fits_ = false;
    }

    void Literal(const char* text)
    {
        for (; *text != '\0'; ++text)
            Put(*text);
    }
    // A path inside double quotes; the interpreter expands %NAME% even there, so each
    // "%" is written twice to stand for itself.
    void QuotedPath(const char* path)
    {
        Put('"');
        for (; *path != '\0'; ++path) {
            // The folder name "50%off%" is written as "50%%off%%", so a path can take up to twice
            // its length plus the two quotes.
            if (*path == '%')
                Put('%');
            Put(*path);
        }
        Put('"');
    }

    int Finish()
    {
        if (!fits_) {
            if (size_ > 0)
                out_[0] = '\0';
            return 0;
        }
        out_[length_] = '\0';
        return length_;
    }

private:
    void Put(char c)
    {
        // One byte stays reserved for the terminator that Finish writes: with a size of 4, three
        // characters fit and the fourth voids the text. fits_ never turns true again, so a later,
        // shorter piece cannot land after a gap.
        if (!fits_ || length_ + 1 >= size_) {
            fits_ = false;
            return;
        }
        out_[length_++] = c;
    }

    char* out_;
    int size_;
    int length_;
    bool fits_;
};

}  // namespace

int DelusBat_FormatText(const char* programPath, const char* programFolder, const char* batchPath,
                        char* out, int outSize)
{
    if (!out || outSize <= 0)
        return 0;
    if (!programPath || !batchPath || programPath[0] == '\0' || batchPath[0] == '\0') {
        out[0] = '\0';
        return 0;
    }
    BatchText text(out, outSize);
    // The program stays locked until its process has ended, so the delete is retried.
    text.Literal(":Repeat\r\ndel ");
    text.QuotedPath(programPath);
    text.Literal("\r\nif exist ");
    text.QuotedPath(programPath);
    text.Literal(" goto Repeat\r\n");
    // This comes after the loop because rmdir without switches removes only an empty folder, and
    // the program is still in it until then. A folder that holds other files stays.
    if (programFolder) {
        text.Literal("rmdir ");
        text.QuotedPath(programFolder);
        text.Literal("\r\n");
    }
    // The batch deletes itself last, since the interpreter reads further lines from the file as it
    // runs.
    text.Literal("del ");
    text.QuotedPath(batchPath);
    text.Literal("\r\n");
    return text.Finish();
}

int DelusBat_FolderOf(const char* programPath, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return 0;
    out[0] = '\0';
    if (!programPath)
        return 0;
    const char* lastBackslash = nullptr;
    for (const char* p = programPath; *p != '\0'; p = DmText_Next(p)) {
        if (*p == '\\')
            lastBackslash = p;
    }
    if (!lastBackslash)
        return 0;
    // The backslash itself is left out, so "C:\delus.bat" gives "C:"; StartBatch appends one again
    // before using the result as a working folder.
    size_t length = (size_t)(lastBackslash - programPath);
    if (length >= (size_t)outSize)
        return 0;
    DmText_CopyPart(out, programPath, length, outSize);
    return 1;
}

int DelusBat_PathAtRootOf(const char* path, unsigned number, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return 0;
    out[0] = '\0';
    if (!path || number >= DELUS_BAT_NAMES)
        return 0;
    char drive[DM_MAX_PATH];
    GetDriveFromPath(path, drive);
    if (drive[0] == '\0')
        return 0;
    char name[sizeof DELUS_BAT_NAME + 8];
    if (number == 0)
        strcpy(name, DELUS_BAT_NAME);
    else
        snprintf(name, sizeof name, "delus%u.bat", number);
    // The 1 counts a joining backslash: a two-character drive and "delus.bat" make 2 + 1 + 9 = 12,
    // which needs an outSize of at least 13.
    size_t length = strlen(drive) + 1 + strlen(name);
    if (length >= (size_t)outSize)
        return 0;
    BuildPathFromDirAndFname(drive, name, out, outSize);
    return 1;
}
