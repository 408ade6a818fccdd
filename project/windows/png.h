// Stand-in for libpng in the Windows build, where Debian has no MinGW libpng.
// JUCE's PNG codec includes this file inside a namespace of its own. Creating a read or a write
// struct always fails, which JUCE reports as "no image" when decoding and as failure when
// encoding, so the Windows module cannot load or save PNG images. The plug-in draws no images.
#pragma once

#include <stddef.h>

// Passed only as the first argument of the create functions below, which ignore every argument
// they get.
#define PNG_LIBPNG_VER_STRING "stand-in"

// The colour types follow libpng's bit layout, with alpha as bit 4: RGB_ALPHA is RGB (2) with the
// alpha bit, 6, and GRAY_ALPHA is GRAY (0) with it, 4.
#define PNG_COLOR_MASK_ALPHA        4
#define PNG_COLOR_TYPE_GRAY         0
#define PNG_COLOR_TYPE_PALETTE      3
#define PNG_COLOR_TYPE_RGB          2
#define PNG_COLOR_TYPE_RGB_ALPHA    6
#define PNG_COLOR_TYPE_GRAY_ALPHA   4
// A bit for png_get_valid's mask; with png_get_valid answering 0 whatever it is asked, no bit is
// ever reported set.
#define PNG_INFO_tRNS               0x0010U
#define PNG_FILLER_AFTER            1
#define PNG_INTERLACE_NONE          0
#define PNG_COMPRESSION_TYPE_BASE   0
#define PNG_FILTER_TYPE_BASE        0

// The byte and row types are plain unsigned chars and pointers to them, as the codec's row buffers
// expect.
typedef unsigned char png_byte;
typedef png_byte* png_bytep;
typedef png_bytep* png_bytepp;
// unsigned int holds 32 bits on the Windows targets this header serves.
typedef unsigned int png_uint_32;
typedef size_t png_size_t;
typedef const char* png_const_charp;

// Each struct has one field only so that it is a complete type; nothing here reads or writes them,
// since each create function returns a null pointer.
typedef struct png_struct_def { void* error_ptr; } png_struct;
typedef png_struct* png_structp;
typedef png_structp* png_structpp;

typedef struct png_info_def { int unused; } png_info;
typedef png_info* png_infop;
typedef png_infop* png_infopp;

// Declared so that the sBIT, shift and tRNS signatures below compile; no function here fills one.
typedef struct png_color_8_struct { png_byte red, green, blue, gray, alpha; } png_color_8;
typedef png_color_8* png_color_8p;

typedef struct png_color_16_struct { png_byte index; unsigned short red, green, blue, gray; } png_color_16;
typedef png_color_16* png_color_16p;

// Callback types for reading, writing, flushing and error reporting; the setters below store none
// of them.
typedef void (*png_rw_ptr) (png_structp, png_bytep, png_size_t);
typedef void (*png_flush_ptr) (png_structp);
typedef void (*png_error_ptr) (png_structp, png_const_charp);

// Returns null whatever the arguments, so no error handler or error pointer passed here is ever
// stored or called.
static inline png_structp png_create_read_struct (png_const_charp, void*, png_error_ptr, png_error_ptr)    { return nullptr; }
static inline png_structp png_create_write_struct (png_const_charp, void*, png_error_ptr, png_error_ptr)   { return nullptr; }
// Returns null for any argument, a null read or write struct included.
static inline png_infop png_create_info_struct (png_structp)                                { return nullptr; }
// Both destroy functions accept the null pointers the create functions hand out and do nothing, so
// a cleanup path has nothing to free.
static inline void png_destroy_read_struct (png_structpp, png_infopp, png_infopp)           {}
static inline void png_destroy_write_struct (png_structpp, png_infopp)                      {}

// Never reached: every caller stops when the struct above cannot be created.
static inline void* png_get_io_ptr (png_structp)                                            { return nullptr; }
static inline void png_set_error_fn (png_structp, void*, png_error_ptr, png_error_ptr)      {}
static inline void png_set_read_fn (png_structp, void*, png_rw_ptr)                         {}
static inline void png_set_write_fn (png_structp, void*, png_rw_ptr, png_flush_ptr)         {}
static inline void png_read_info (png_structp, png_infop)                                   {}
// Leaves all seven out-parameters unwritten and returns 0.
static inline png_uint_32 png_get_IHDR (png_structp, png_infop, png_uint_32*, png_uint_32*,
                                        int*, int*, int*, int*, int*)                       { return 0; }
static inline png_uint_32 png_get_valid (png_structp, png_infop, png_uint_32)               { return 0; }
// Returns 0 with the out-pointers left as the caller set them.
static inline png_uint_32 png_get_tRNS (png_structp, png_infop, png_bytep*, int*, png_color_16p*)  { return 0; }
static inline void png_set_strip_16 (png_structp)                                           {}
static inline void png_set_expand (png_structp)                                             {}
static inline void png_set_gray_to_rgb (png_structp)                                        {}
static inline void png_set_add_alpha (png_structp, png_uint_32, int)                        {}
// Touches no row: an image buffer passed here keeps its contents.
static inline void png_read_image (png_structp, png_bytepp)                                 {}
static inline void png_read_end (png_structp, png_infop)                                    {}
static inline void png_set_IHDR (png_structp, png_infop, png_uint_32, png_uint_32,
                                 int, int, int, int, int)                                   {}
static inline void png_set_sBIT (png_structp, png_infop, png_color_8p)                      {}
static inline void png_write_info (png_structp, png_infop)                                  {}
static inline void png_set_shift (png_structp, png_color_8p)                                {}
static inline void png_set_packing (png_structp)                                            {}
static inline void png_write_rows (png_structp, png_bytepp, png_uint_32)                    {}
static inline void png_write_end (png_structp, png_infop)                                   {}
