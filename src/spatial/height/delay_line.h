// A ring of records in caller memory, whose fields are of any types that a table of descriptors names. Reading hands
// out pointers, so that callers work on the fields in place. The height virtualizer keeps its histories in such lines,
// with one record per slot.
//
// Every operation takes the table that the line was laid out with, and arrays with one pointer per field.
#pragma once

#include <cstdint>

#include "dsp/complex.h"

// A table of these ends with an entry that has neither `size_query` nor `size`. Any function may be null: a field is
// then copied and zeroed as bytes.
struct tav_gmx_pvt_delay_line_field {
    const void* arg;  // the first argument of each function
    uint32_t (*size_query)(const void* arg);
    uint32_t size;       // without `size_query`
    uint32_t alignment;  // a power of two, at most 32
    void (*initialize)(const void* arg, void* field);
    void (*copy)(const void* arg, const void* source, void* field);
    void (*reset)(const void* arg, const void* value_or_null, void* field);
};

struct tav_gmx_pvt_delay_line {
    void*** records;  // [record][field]
    uint32_t count;
    uint32_t write;  // the oldest record, which the next write replaces
};

// The field type that holds one slot of a clvec_buffer. The configuration is its `arg`.
struct tav_gmx_pvt_delay_line_clvec_config {
    uint32_t max_rows;
    uint32_t bins;
};

struct tav_gmx_pvt_delay_line_clvec_field {
    vmr_complex** rows;
    uint32_t row_count;
};

extern "C" {

uint32_t TAV_GMX_PVT_delay_line_query_memory(const tav_gmx_pvt_delay_line_field* table, uint32_t count);
// The fields are not cleared: a reset has to follow.
tav_gmx_pvt_delay_line* TAV_GMX_PVT_delay_line_init(const tav_gmx_pvt_delay_line_field* table, uint32_t count,
                                                    void* memory);
// `count` is at most that of the init. A null value resets its field to zero.
void TAV_GMX_PVT_delay_line_reset(tav_gmx_pvt_delay_line* line, const tav_gmx_pvt_delay_line_field* table,
                                  uint32_t count, const void* const* values);

// The fields of the oldest record, or with an offset of `count` - d those written d writes ago. Null outputs are
// skipped.
void TAV_GMX_PVT_delay_line_peek_indirect(const tav_gmx_pvt_delay_line* line, const tav_gmx_pvt_delay_line_field* table,
                                          void** const* outputs);
void TAV_GMX_PVT_delay_line_peek_indirect_offset(const tav_gmx_pvt_delay_line* line,
                                                 const tav_gmx_pvt_delay_line_field* table, uint32_t offset,
                                                 void** const* outputs);

void TAV_GMX_PVT_delay_line_write(tav_gmx_pvt_delay_line* line, const tav_gmx_pvt_delay_line_field* table,
                                  const void* const* sources);
// Makes the oldest record the newest, and hands out its fields for the caller to fill.
void TAV_GMX_PVT_delay_line_write_indirect(tav_gmx_pvt_delay_line* line, const tav_gmx_pvt_delay_line_field* table,
                                           void** const* outputs);

uint32_t TAV_GMX_PVT_delay_line_clvec_size_query(const void* config);
void TAV_GMX_PVT_delay_line_clvec_initialize(const void* config, void* field);
void TAV_GMX_PVT_delay_line_clvec_copy(const void* config, const void* source, void* field);
// As many rows of zeros as `model`, which is never null, has rows.
void TAV_GMX_PVT_delay_line_clvec_reset(const void* config, const void* model, void* field);
}
