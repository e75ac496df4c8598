#include "wicpng.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

namespace {

// Joins the thread's COM apartment, whichever it is. A thread already in the other
// apartment model answers RPC_E_CHANGED_MODE; COM is usable there all the same, but
// that initialisation is not ours to undo.
struct ComScope {
    bool ours = false;
    bool usable = false;
    ComScope()
    {
        HRESULT hr = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
        ours = SUCCEEDED(hr);
        usable = ours || hr == RPC_E_CHANGED_MODE;
    }
    ~ComScope()
    {
        if (ours)
            CoUninitialize();
    }
};

template<typename T>
void Release(T*& p)
{
    if (p) {
        p->Release();
        p = NULL;
    }
}

bool ArgumentsValid(const char* path, const void* pixels, int width, int height, int stride)
{
    if (!path || !path[0] || !pixels || width <= 0 || height <= 0)
        return false;
    // Rows must hold their pixels, and the whole buffer must be addressable by the encoder's
    // 32-bit sizes.
    if (stride / 4 < width)
        return false;
    return static_cast<unsigned long long>(stride) * static_cast<unsigned>(height) <= 0xFFFFFFFFull;
}

bool WidePath(const char* path, WCHAR* wide, int wideSize)
{
    return MultiByteToWideChar(CP_ACP, 0, path, -1, wide, wideSize) > 0;
}

// Encodes one frame into STREAM. The source bitmap carries the caller's format, and the
// encoder converts it when it asks for another one (an opaque image goes out as 24-bit).
HRESULT Encode(IWICImagingFactory* factory, IWICStream* stream, const void* pixels, int width,
               int height, int stride, WicPng_AlphaMode alphaMode)
{
    IWICBitmap* source = NULL;
    IWICBitmapEncoder* encoder = NULL;
    IWICBitmapFrameEncode* frame = NULL;
    IPropertyBag2* options = NULL;
    WICPixelFormatGUID format =
        alphaMode == WicPng_KeepAlpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat32bppBGR;
    HRESULT hr =
        factory->CreateBitmapFromMemory(width, height, format, stride, stride * height,
                                        static_cast<BYTE*>(const_cast<void*>(pixels)), &source);
    if (SUCCEEDED(hr))
        hr = factory->CreateEncoder(GUID_ContainerFormatPng, NULL, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, &options);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(options);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(width, height);
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr))
        hr = frame->WriteSource(source, NULL);
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();
    Release(options);
    Release(frame);
    Release(encoder);
    Release(source);
    return hr;
}

}  // namespace

int WicPng_WriteBgra(const char* path, const void* pixels, int width, int height, int stride,
                     WicPng_AlphaMode alphaMode)
{
    WCHAR widePath[MAX_PATH];
    if (!ArgumentsValid(path, pixels, width, height, stride))
        return 0;
    if (!WidePath(path, widePath, MAX_PATH))
        return 0;

    ComScope com;
    if (!com.usable)
        return 0;

    IWICImagingFactory* factory = NULL;
    IWICStream* stream = NULL;
    bool created = false;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, NULL, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) {
        hr = stream->InitializeFromFilename(widePath, GENERIC_WRITE);
        created = SUCCEEDED(hr);
    }
    if (SUCCEEDED(hr))
        hr = Encode(factory, stream, pixels, width, height, stride, alphaMode);
    // The stream holds the file open; it must be closed before a half-written file can go.
    Release(stream);
    Release(factory);
    if (FAILED(hr) && created)
        DeleteFileW(widePath);
    return SUCCEEDED(hr) ? 1 : 0;
}
