// Part of the libpng stand-in of the Windows build: everything is in png.h.
#pragma once
