// The program's picture (a PNG embedded in the program), decoded by the
// platform's imaging component into a premultiplied 32-bit bitmap of the size
// it is shown at, and drawn with its transparency.
#pragma once

#include <windows.h>

#include "win/UniqueHandle.h"

// A decoded picture: a GDI bitmap, deleted with its owner.
using PictureBitmap = win::UniqueHandle<HBITMAP, win::CloseWith<DeleteObject>>;

// The embedded picture scaled to width x height; empty when it cannot be decoded.
PictureBitmap LoadPicture(int width, int height);

// Paints an owner-drawn picture box: the background its parent gives a
// static control (so a skin's colours show around the transparent parts),
// then `picture` centred in it.
void DrawPictureBox(const DRAWITEMSTRUCT& item, const PictureBitmap& picture);
