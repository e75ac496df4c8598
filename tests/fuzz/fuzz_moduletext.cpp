// What a saver host reads out of a display module it did not build: control descriptors
// and the about text, both taken as raw resource bytes of any size, and the kind of
// module a file is, from the file's bytes.
#include "controldesc.h"
#include "moduleexports.h"
#include "rtftext.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that a read past the resource's end is caught.
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (size)
        memcpy(bytes, data, size);

    ControlDesc desc;
    if (ControlDesc_Parse(bytes, size, &desc)) {
        if (strlen(desc.label) >= sizeof desc.label || strlen(desc.units) >= sizeof desc.units)
            abort();
        uint8_t again[ControlDesc_MaxSize];
        size_t written = ControlDesc_Write(desc, again, sizeof again);
        ControlDesc back;
        if (!written || !ControlDesc_Parse(again, written, &back) || back.kind != desc.kind ||
            strcmp(back.label, desc.label) != 0 || back.defaultValue != desc.defaultValue ||
            strcmp(back.units, desc.units) != 0 || back.minimum != desc.minimum ||
            back.maximum != desc.maximum || back.sliderOption != desc.sliderOption)
            abort();
    }

    char text[64];
    size_t length = RtfText_Extract(reinterpret_cast<const char*>(bytes), size, text, sizeof text);
    if (length >= sizeof text || text[length] != '\0')
        abort();

    ModuleKind kind = ModuleExports_Kind(bytes, size);
    if (kind != ModuleKind_None && kind != ModuleKind_Display && kind != ModuleKind_Legacy)
        abort();
    free(bytes);
    return 0;
}
