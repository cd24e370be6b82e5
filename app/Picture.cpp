/*
 * Decodes the embedded PNG with the platform's imaging component into a premultiplied 32-bit DIB
 * section of exactly the requested size, and paints it centred over the parent's static-control
 * background with per-pixel alpha. LoadPicture starts COM for the call, creates the factory and
 * asks DecodeScaled for a source, which picks one of the two embedded drawings, converts it to
 * premultiplied BGRA and adds a scaler only when the size differs. The pixels are then copied row
 * by row into a top-down DIB. DrawPictureBox selects that bitmap into a memory context through
 * Selection and alpha-blends it onto the item's context.
 */
#include "app/Picture.h"

#include <wincodec.h>
#include <wrl/client.h>

#include "resources/Embedded.h"
#include "win/ComScope.h"

using Microsoft::WRL::ComPtr;

namespace {

// A memory device context, deleted with its owner.
using MemoryDc = win::UniqueHandle<HDC, win::CloseWith<DeleteDC>>;

// An object selected into a device context for as long as the selection
// lives; the context's own object goes back in before the context is deleted.
class Selection {
 public:
  // The object that was selected before is kept so that the destructor can put it back; in
  // DrawPictureBox the Selection is declared after the MemoryDc, so it is undone before DeleteDC
  // runs.
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() { SelectObject(dc_, previous_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

ComPtr<IWICBitmapSource> DecodeScaled(IWICImagingFactory* factory, int width, int height) {
  // The drawing at 200 pixels, unless the box is larger.
  const bool large = width > 200 || height > 200;
  // Either side above 200 picks the 600-pixel drawing: a 150 x 150 box decodes the 200-pixel one,
  // while a 300 x 180 box decodes the 600-pixel one.
  const BYTE* png = large ? PICTURE_600_PNG : PICTURE_PNG;
  const std::size_t pngSize = large ? PICTURE_600_PNG_SIZE : PICTURE_PNG_SIZE;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  // The chain stops at the first failed call and yields no source at all; the cast is needed only
  // because InitializeFromMemory takes a non-const pointer.
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(png), static_cast<DWORD>(pngSize))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom)))
    return nullptr;
  UINT naturalWidth = 0, naturalHeight = 0;
  converter->GetSize(&naturalWidth, &naturalHeight);
  // When the drawing's natural size already equals the box, the converter is returned without a
  // scaler.
  if (naturalWidth == static_cast<UINT>(width) && naturalHeight == static_cast<UINT>(height))
    return converter;
  ComPtr<IWICBitmapScaler> scaler;
  if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
      FAILED(scaler->Initialize(converter.Get(), width, height, WICBitmapInterpolationModeFant)))
    return nullptr;
  return scaler;
}

}  // namespace

PictureBitmap LoadPicture(int width, int height) {
  // A zero or negative size gives an empty bitmap before COM is started.
  if (width <= 0 || height <= 0) return {};
  // The factory and source are declared after this scope, so they are released before COM is.
  const win::ComScope com;  // for as long as the decoding takes
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(
          CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
    return {};
  ComPtr<IWICBitmapSource> source = DecodeScaled(factory.Get(), width, height);
  if (!source) return {};

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the decoder delivers rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  PictureBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return {};
  // At 32 bits per pixel, rows need no padding: a width of 150 gives a stride of 600 bytes and a
  // buffer of 600 x height.
  const UINT stride = static_cast<UINT>(width) * 4;
  // On failure, the returned empty value lets the DIB be deleted by its owner.
  if (FAILED(
          source->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height), static_cast<BYTE*>(bits))))
    return {};
  return bitmap;
}

void DrawPictureBox(const DRAWITEMSTRUCT& item, const PictureBitmap& picture) {
  // The parent's WM_CTLCOLORSTATIC brush is asked for; when the parent returns none, the button
  // face colour is used.
  HBRUSH background = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(item.hwndItem), WM_CTLCOLORSTATIC,
                                                            reinterpret_cast<WPARAM>(item.hDC),
                                                            reinterpret_cast<LPARAM>(item.hwndItem)));
  FillRect(item.hDC, &item.rcItem, background ? background : GetSysColorBrush(COLOR_BTNFACE));
  HDC dc = item.hDC;
  const RECT& box = item.rcItem;
  BITMAP info{};
  // The background is painted even when there is no picture to draw.
  if (!picture || !GetObjectW(picture.get(), sizeof info, &info)) return;
  const MemoryDc memory(CreateCompatibleDC(dc));
  if (!memory) return;
  const Selection selected(memory.get(), picture.get());
  // A 200-wide box with a 150-wide bitmap gives x = left + 25.
  int x = box.left + ((box.right - box.left) - info.bmWidth) / 2;
  int y = box.top + ((box.bottom - box.top) - info.bmHeight) / 2;
  // With AC_SRC_ALPHA and a constant alpha of 255, each pixel's own alpha is used, which expects
  // premultiplied pixels as the converter delivers.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, info.bmWidth, info.bmHeight, memory.get(), 0, 0, info.bmWidth, info.bmHeight, blend);
}
