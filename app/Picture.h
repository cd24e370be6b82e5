// The program's picture (a PNG embedded in the program), decoded by the
// platform's imaging component into a premultiplied 32-bit bitmap of the size
// it is shown at, and drawn with its transparency. It stays sharp at any DPI:
// it is decoded to the box's own device pixels (never stretched when drawn),
// from the 200-pixel drawing up to 200 pixels and from the 600-pixel one
// above, so it is only ever scaled down.
#pragma once

#include <windows.h>

#include "win/UniqueHandle.h"

// A decoded picture: a GDI bitmap, deleted with its owner.
using PictureBitmap = win::UniqueHandle<HBITMAP, win::CloseWith<DeleteObject>>;

// The embedded picture at width x height; empty when it cannot be decoded.
PictureBitmap LoadPicture(int width, int height);

// Paints an owner-drawn picture box: the background its parent gives a
// static control (so a skin's colours show around the transparent parts),
// then `picture` centred in it.
void DrawPictureBox(const DRAWITEMSTRUCT& item, const PictureBitmap& picture);
