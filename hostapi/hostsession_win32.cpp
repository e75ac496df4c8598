/*
 * Keeps one host record for the whole session: it is filled once, and a send changes only the
 * message before calling the entry.
 */
#include "hostsession_win32.h"

#include <cstring>

void HostSession_Init(HostSession* session, ModuleEntry entry, HDC dc, int width, int height,
                      const int32_t* values, int count)
{
    // The bytes a module does not read are the host's own; this host keeps them zero.
    memset(session, 0, sizeof *session);
    session->entry = entry;
    // Windows handles carry 32 significant bits, so the cut loses nothing on 64-bit builds.
    session->record.hdc = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dc));
    session->record.drawRect = HostRect{0, 0, width, height};
    // Values past the record's 69 slots are dropped; unfilled slots stay zero.
    for (int i = 0; i < count && i < HostRecord_ControlValueCount; ++i)
        session->record.controlValues[i] = values[i];
}

int HostSession_Send(HostSession* session, int message)
{
    session->record.message = message;
    return session->entry(&session->record);
}

void HostSession_Begin(HostSession* session, ModuleEntry entry, HDC dc, int width, int height,
                       const int32_t* values, int count)
{
    HostSession_Init(session, entry, dc, width, height, values, count);
    HostSession_Send(session, ModuleMessage_Initialize);
    HostSession_Send(session, ModuleMessage_Start);
}
