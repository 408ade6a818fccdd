// Stand-in for libjpeg in the Windows build, where Debian has no MinGW libjpeg.
// JUCE's JPEG codec includes this file inside a namespace of its own. Reading a header always
// fails through the error manager, so decoding gives no image. Encoding cannot report failure
// through JUCE's codec: the compressor is made to have no scanlines left, so nothing is written.
// The Windows module therefore cannot load or save JPEG images. The plug-in draws no images.
#pragma once

#include <stddef.h>

#ifndef TRUE
 #define TRUE 1
#endif

#define JPOOL_PERMANENT 0
#define JPOOL_IMAGE     1

typedef unsigned char boolean;
typedef unsigned char JSAMPLE;
typedef JSAMPLE* JSAMPROW;
typedef JSAMPROW* JSAMPARRAY;
typedef unsigned int JDIMENSION;
typedef unsigned char JOCTET;

typedef enum { JCS_UNKNOWN, JCS_GRAYSCALE, JCS_RGB } J_COLOR_SPACE;
typedef enum { JDCT_ISLOW, JDCT_IFAST, JDCT_FLOAT } J_DCT_METHOD;

typedef struct jpeg_common_struct* j_common_ptr;
typedef struct jpeg_decompress_struct* j_decompress_ptr;
typedef struct jpeg_compress_struct* j_compress_ptr;

struct jpeg_error_mgr
{
    void (*error_exit) (j_common_ptr);
    void (*emit_message) (j_common_ptr, int);
    void (*output_message) (j_common_ptr);
    void (*format_message) (j_common_ptr, char*);
    void (*reset_error_mgr) (j_common_ptr);
};

struct jpeg_memory_mgr
{
    void* (*alloc_small) (j_common_ptr, int poolId, size_t size);
    JSAMPARRAY (*alloc_sarray) (j_common_ptr, int poolId, JDIMENSION samplesPerRow, JDIMENSION numRows);
};

struct jpeg_source_mgr
{
    const JOCTET* next_input_byte;
    size_t bytes_in_buffer;
    void (*init_source) (j_decompress_ptr);
    boolean (*fill_input_buffer) (j_decompress_ptr);
    void (*skip_input_data) (j_decompress_ptr, long);
    boolean (*resync_to_restart) (j_decompress_ptr, int);
    void (*term_source) (j_decompress_ptr);
};

struct jpeg_destination_mgr
{
    JOCTET* next_output_byte;
    size_t free_in_buffer;
    void (*init_destination) (j_compress_ptr);
    boolean (*empty_output_buffer) (j_compress_ptr);
    void (*term_destination) (j_compress_ptr);
};

// The fields that both structs start with, as in libjpeg. JUCE allocates its source manager
// from the memory manager; the stand-in hands out the one held here instead of using a heap.
#define JPEG_STAND_IN_COMMON_FIELDS \
    struct jpeg_error_mgr* err; \
    struct jpeg_memory_mgr* mem; \
    void* client_data; \
    struct jpeg_source_mgr sourceStorage;

struct jpeg_common_struct
{
    JPEG_STAND_IN_COMMON_FIELDS
};

struct jpeg_decompress_struct
{
    JPEG_STAND_IN_COMMON_FIELDS
    struct jpeg_source_mgr* src;
    JDIMENSION output_width, output_height;
    J_COLOR_SPACE out_color_space;
};

struct jpeg_compress_struct
{
    JPEG_STAND_IN_COMMON_FIELDS
    struct jpeg_destination_mgr* dest;
    JDIMENSION image_width, image_height;
    int input_components;
    J_COLOR_SPACE in_color_space;
    boolean write_JFIF_header;
    unsigned short X_density, Y_density;
    J_DCT_METHOD dct_method;
    boolean optimize_coding;
    JDIMENSION next_scanline;
};

static inline void* jpegStandInAllocSmall (j_common_ptr cinfo, int, size_t size)
{
    return size <= sizeof (cinfo->sourceStorage) ? &cinfo->sourceStorage : nullptr;
}

static inline JSAMPARRAY jpegStandInAllocSarray (j_common_ptr, int, JDIMENSION, JDIMENSION)   { return nullptr; }

static struct jpeg_memory_mgr jpegStandInMemoryManager = { jpegStandInAllocSmall, jpegStandInAllocSarray };

static inline void jpeg_create_decompress (j_decompress_ptr cinfo)     { cinfo->mem = &jpegStandInMemoryManager; }
static inline void jpeg_create_compress (j_compress_ptr cinfo)         { cinfo->mem = &jpegStandInMemoryManager; }
static inline void jpeg_destroy_decompress (j_decompress_ptr)          {}
static inline void jpeg_destroy_compress (j_compress_ptr)              {}

static inline int jpeg_read_header (j_decompress_ptr cinfo, boolean)
{
    cinfo->err->error_exit ((j_common_ptr) cinfo);
    return 0;
}

// Never reached: decoding stops at the header.
static inline boolean jpeg_resync_to_restart (j_decompress_ptr, int)   { return 0; }
static inline void jpeg_calc_output_dimensions (j_decompress_ptr)      {}
static inline boolean jpeg_start_decompress (j_decompress_ptr)         { return 0; }
static inline JDIMENSION jpeg_read_scanlines (j_decompress_ptr, JSAMPARRAY, JDIMENSION)  { return 0; }
static inline boolean jpeg_finish_decompress (j_decompress_ptr)        { return 0; }

static inline void jpeg_set_defaults (j_compress_ptr)                  {}
static inline void jpeg_set_quality (j_compress_ptr, int, boolean)     {}
static inline void jpeg_start_compress (j_compress_ptr cinfo, boolean) { cinfo->next_scanline = cinfo->image_height; }
static inline JDIMENSION jpeg_write_scanlines (j_compress_ptr, JSAMPARRAY, JDIMENSION)   { return 0; }
static inline void jpeg_finish_compress (j_compress_ptr)               {}
