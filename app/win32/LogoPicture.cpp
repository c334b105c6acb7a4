/*
 * Turns a JPEG held as a raw resource of the running program into a 32-bit GDI bitmap. The bytes
 * pass through a chain of imaging objects, from stream to decoder to first frame to pixel
 * converter, and end in memory that the bitmap itself owns. COM must already be initialised on the
 * calling thread.
 */
#include "app/win32/LogoPicture.h"

#include <wincodec.h>

#include <stdexcept>

#include "app/win32/ComRef.h"

namespace win32 {

namespace {

void Check(HRESULT result, const char* step) { CheckCom(result, "the logo picture", step); }

}  // namespace

HBITMAP DecodeJpegResource(int id) {
  const HMODULE module = GetModuleHandleA(nullptr);
  const HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
  const HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  auto* bytes = loaded != nullptr ? static_cast<BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr) throw std::runtime_error("the logo picture is missing from the program file");

  TComRef<IWICImagingFactory> factory;
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                         reinterpret_cast<void**>(factory.Out())),
        "starting the imaging component");
  TComRef<IWICStream> stream;
  Check(factory->CreateStream(stream.Out()), "creating a stream");
  // The stream reads the resource in place without copying it; the bytes stay mapped as long as
  // the module is loaded, so nothing is freed here.
  Check(stream->InitializeFromMemory(bytes, SizeofResource(module, resource)), "reading the resource");
  TComRef<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.Out()),
        "decoding");
  TComRef<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, frame.Out()), "reading the picture");
  TComRef<IWICFormatConverter> converter;
  Check(factory->CreateFormatConverter(converter.Out()), "creating a converter");
  Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        "converting");
  UINT width = 0;
  UINT height = 0;
  Check(converter->GetSize(&width, &height), "reading the size");

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  // CopyPixels writes the top row first, while a positive height would mean bottom-up rows and
  // show the picture upside down.
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bitmap == nullptr) throw std::runtime_error("the logo picture: no memory for its bitmap");
  // Four bytes a pixel keep each row a multiple of four, as GDI requires, without padding: 101
  // pixels give a stride of 404.
  const HRESULT copied = converter->CopyPixels(nullptr, width * 4, width * 4 * height, static_cast<BYTE*>(pixels));
  // The bare handle has no destructor, so it is freed before Check throws.
  if (FAILED(copied)) DeleteObject(bitmap);
  Check(copied, "copying the pixels");
  // The caller now owns the bitmap and releases it with DeleteObject.
  return bitmap;
}

}  // namespace win32
