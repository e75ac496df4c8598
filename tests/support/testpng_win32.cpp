/*
 * Decodes the first frame of a PNG through WIC into 32-bit pixels. One HRESULT links the steps:
 * each runs only while the earlier ones succeeded, and a failed step falls through to the shared
 * cleanup.
 */
#include "testpng_win32.h"

#include <objbase.h>
#include <wincodec.h>

bool TestPng_Read(const std::string& path, TestPicture* picture)
{
    WCHAR wide[MAX_PATH];
    // Fails if the path with its terminator exceeds MAX_PATH; COM is untouched so far, so
    // returning needs no cleanup.
    if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH))
        return false;
    // RPC_E_CHANGED_MODE means the thread is in the other apartment: COM is there all the same.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICBitmapSource* converted = nullptr;
    GUID container = {};
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = factory->CreateDecoderFromFilename(wide, nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, &decoder);
    if (SUCCEEDED(hr))
        hr = decoder->GetContainerFormat(&container);
    // WIC picks the decoder by content, so a JPEG named .png gets this far.
    if (SUCCEEDED(hr) && container != GUID_ContainerFormatPng)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr))
        hr = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame, &converted);
    if (SUCCEEDED(hr))
        hr = converted->GetSize(&picture->width, &picture->height);
    if (SUCCEEDED(hr)) {
        picture->pixels.assign(static_cast<size_t>(picture->width) * picture->height, 0);
        // Rows are packed: a 3 x 2 picture has 6 elements, a stride of 12 and 24 bytes.
        hr = converted->CopyPixels(nullptr, picture->width * 4,
                                   static_cast<UINT>(picture->pixels.size() * 4),
                                   reinterpret_cast<BYTE*>(picture->pixels.data()));
    }
    if (converted)
        converted->Release();
    if (frame)
        frame->Release();
    if (decoder)
        decoder->Release();
    if (factory)
        factory->Release();
    // S_FALSE, COM already initialised here, also needs this balancing call; it must follow the
    // releases.
    if (SUCCEEDED(init))
        CoUninitialize();
    return SUCCEEDED(hr);
}
