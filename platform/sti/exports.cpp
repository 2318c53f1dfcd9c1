// libSTI.so: the still-image service's one entry.
#include "platform/sti/sti.h"

#include "platform/sti/sti_service.h"
#include "platform/win/export_guard.h"

extern "C" __attribute__((visibility("default"))) HRESULT StiCreateInstanceW(HINSTANCE instance,
                                                                            DWORD version,
                                                                            IStillImageW** out,
                                                                            void* outer) {
    if (out == nullptr)
        return STIERR_INVALID_PARAM;
    *out = nullptr;
    if (outer != nullptr || version == 0)
        return STIERR_INVALID_PARAM;
    return platform::guarded(
        [&]() -> HRESULT {
            *out = sti::create_still_image();
            return S_OK;
        },
        STIERR_OUTOFMEMORY, STIERR_GENERIC);
}
