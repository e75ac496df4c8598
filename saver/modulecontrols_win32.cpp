/*
 * Turns a chosen module file into control descriptors and starting values, or into the string id
 * of what went wrong. Opening settles the count and the descriptors first, and reading the values
 * depends on both. The values can be read again for as long as the structure stays open.
 */
#include "modulecontrols_win32.h"

#include "controlvalues.h"
#include "saver_resource.h"
#include "saversettings_win32.h"

#include <cstring>

int ModuleControls_Open(const ModuleChoice& choice, ModuleControls* controls, int* fault)
{
    // The count has to start at 0: an old file that yields no library skips the reading of
    // controls below and goes on with none.
    memset(controls, 0, sizeof *controls);
    char error[512];
    int capacity = HostRecord_ControlValueCount;
    if (choice.old) {
        capacity = SaverSettings_LegacyValueCount;
        DisplayModule_OpenResources(choice.path, &controls->module);
    } else if (!DisplayModule_Load(choice.path, &controls->module, error, sizeof error)) {
        // A file that opens as data is there but has no entry; one that does not open is
        // missing, or there but damaged.
        HMODULE file = LoadLibraryExA(choice.path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        *fault = file                                                    ? IDS_NO_ENTRY
            : GetFileAttributesA(choice.path) == INVALID_FILE_ATTRIBUTES ? IDS_MODULE_MISSING
                                                                         : IDS_CANNOT_LOAD;
        if (file)
            FreeLibrary(file);
        return 0;
    }
    if (controls->module.library)
        controls->count =
            DisplayModule_ReadControls(controls->module, controls->desc, capacity, nullptr);
    if (controls->count < 0) {
        *fault = IDS_BAD_CONTROLS;
        ModuleControls_Close(controls);
        return 0;
    }
    ModuleControls_ReadValues(*controls, choice.path, controls->values);
    return 1;
}

// values needs room for HostRecord_ControlValueCount entries however few controls there are,
// because the memset takes its size from controls.values, the full array.
void ModuleControls_ReadValues(const ModuleControls& controls, const char* modulePath,
                               int32_t* values)
{
    int32_t stored[HostRecord_ControlValueCount];
    bool present[HostRecord_ControlValueCount];
    memset(values, 0, sizeof controls.values);
    ModuleValues_Load(modulePath, stored, present, controls.count);
    ControlValues_Start(controls.desc, controls.count, stored, present, values);
}

void ModuleControls_Close(ModuleControls* controls)
{
    DisplayModule_Free(&controls->module);
    controls->count = 0;
}
