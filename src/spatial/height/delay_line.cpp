/*
 * Lays out a ring of records in one block of memory and moves a single write index around it. The
 * same layout functions count the bytes for a query and place the objects at init, so the two
 * agree as long as table and count are the same. Each record is an array of field pointers, set
 * once at init; later calls change what the fields hold, not where they are. Types with pointers
 * inside bring their own functions, since copying or clearing them as bytes would destroy those
 * pointers.
 */
#include "spatial/height/delay_line.h"

#include <algorithm>
#include <cstring>

#include "base/arena.h"

using namespace tav;

namespace {

using Descriptor = tav_gmx_pvt_delay_line_field;
using ClvecConfig = tav_gmx_pvt_delay_line_clvec_config;
using ClvecField = tav_gmx_pvt_delay_line_clvec_field;

// An entry with a `size_query` counts even if its `size` is 0. Without the empty entry at the end,
// the loop would run past the table.
uint32_t field_count(const Descriptor* table) {
    uint32_t count = 0;
    while (table[count].size_query != nullptr || table[count].size != 0) ++count;
    return count;
}

uint32_t size_of(const Descriptor& type) { return type.size_query != nullptr ? type.size_query(type.arg) : type.size; }

void** lay_out_record(Arena& arena, const Descriptor* table) {
    const uint32_t fields = field_count(table);
    auto* record = arena.take<void*>(fields);
    for (uint32_t i = 0; i < fields; ++i) {
        const Descriptor& type = table[i];
        // A field may begin with a pointer, whatever alignment its type asks for.
        void* field = arena.take<std::byte>(size_of(type), std::max<size_t>(type.alignment, alignof(void*)));
        // While counting there is no field to initialize and no record to store it in; only the
        // sizes matter.
        if (arena.is_counting()) continue;
        if (type.initialize != nullptr) type.initialize(type.arg, field);
        record[i] = field;
    }
    return record;
}

// The records are laid out in the counting pass too, so that their bytes are included, but their
// pointers are stored only when there is memory.
tav_gmx_pvt_delay_line* lay_out(Arena& arena, const Descriptor* table, uint32_t count) {
    auto* line = arena.take<tav_gmx_pvt_delay_line>(1, kRowAlignment);
    auto* records = arena.take<void**>(count);
    for (uint32_t i = 0; i < count; ++i) {
        void** record = lay_out_record(arena, table);
        if (records) records[i] = record;
    }
    if (line) *line = {records, count, 0};
    return line;
}

void copy_field(const Descriptor& type, const void* source, void* field) {
    if (type.copy != nullptr) {
        type.copy(type.arg, source, field);
    } else {
        std::memcpy(field, source, size_of(type));
    }
}

// The type's own reset comes first, even for a null value. Without one, a given value is copied
// in, and null clears the bytes.
void reset_field(const Descriptor& type, const void* value, void* field) {
    if (type.reset != nullptr) {
        type.reset(type.arg, value, field);
    } else if (value != nullptr) {
        copy_field(type, value, field);
    } else {
        std::memset(field, 0, size_of(type));
    }
}

void hand_out(void* const* record, const Descriptor* table, void** const* outputs) {
    for (uint32_t i = 0, fields = field_count(table); i < fields; ++i) {
        if (outputs[i] != nullptr) *outputs[i] = record[i];
    }
}

// Keeps `write` below `count`. In a line of one record it stays at 0.
void advance(tav_gmx_pvt_delay_line& line) {
    if (++line.write == line.count) line.write = 0;
}

// The header comes first, so that the start of the field can be read as a ClvecField. The row
// pointers and the rows follow in the same block.
void lay_out_clvec(Arena& arena, const ClvecConfig& config) {
    auto* field = arena.take<ClvecField>();
    auto* rows = arena.take<vmr_complex*>(config.max_rows, kRowAlignment);
    for (uint32_t i = 0; i < config.max_rows; ++i) {
        auto* row = arena.take<vmr_complex>(config.bins, kRowAlignment);
        if (rows) rows[i] = row;
    }
    if (field) *field = {rows, 0};
}

}  // namespace

uint32_t TAV_GMX_PVT_delay_line_query_memory(const Descriptor* table, uint32_t count) {
    return bytes_for(lay_out, table, count);
}

tav_gmx_pvt_delay_line* TAV_GMX_PVT_delay_line_init(const Descriptor* table, uint32_t count, void* memory) {
    Arena arena(memory);
    return lay_out(arena, table, count);
}

// May shorten the line without a new layout: the records from `count` on then rest unused. Each
// value goes to its field in all records in use, so peeks find it at any offset. `count` has to be
// at least 1, as peeks take a remainder by it.
void TAV_GMX_PVT_delay_line_reset(tav_gmx_pvt_delay_line* line, const Descriptor* table, uint32_t count,
                                  const void* const* values) {
    line->count = count;
    line->write = 0;
    for (uint32_t i = 0, fields = field_count(table); i < fields; ++i) {
        for (uint32_t record = 0; record < count; ++record) reset_field(table[i], values[i], line->records[record][i]);
    }
}

void TAV_GMX_PVT_delay_line_peek_indirect(const tav_gmx_pvt_delay_line* line, const Descriptor* table,
                                          void** const* outputs) {
    hand_out(line->records[line->write], table, outputs);
}

// With 18 records and `write` at 4, offset 17 gives 21 % 18 = 3, the newest record, and offset 0
// gives the oldest.
void TAV_GMX_PVT_delay_line_peek_indirect_offset(const tav_gmx_pvt_delay_line* line, const Descriptor* table,
                                                 uint32_t offset, void** const* outputs) {
    hand_out(line->records[(line->write + offset) % line->count], table, outputs);
}

// Needs a source for each field; unlike null outputs, null sources are not skipped.
void TAV_GMX_PVT_delay_line_write(tav_gmx_pvt_delay_line* line, const Descriptor* table, const void* const* sources) {
    for (uint32_t i = 0, fields = field_count(table); i < fields; ++i) {
        copy_field(table[i], sources[i], line->records[line->write][i]);
    }
    advance(*line);
}

// The record counts as the newest as soon as this returns, before the caller has filled it. Until
// then it holds its old values.
void TAV_GMX_PVT_delay_line_write_indirect(tav_gmx_pvt_delay_line* line, const Descriptor* table,
                                           void** const* outputs) {
    TAV_GMX_PVT_delay_line_peek_indirect(line, table, outputs);
    advance(*line);
}

uint32_t TAV_GMX_PVT_delay_line_clvec_size_query(const void* config) {
    return bytes_for(lay_out_clvec, *static_cast<const ClvecConfig*>(config));
}

void TAV_GMX_PVT_delay_line_clvec_initialize(const void* config, void* field) {
    Arena arena(field);
    lay_out_clvec(arena, *static_cast<const ClvecConfig*>(config));
}

// Copies samples into the field's own rows and leaves its row pointers alone. The source may have
// no more than `max_rows` rows, and rows beyond its count keep their old samples.
void TAV_GMX_PVT_delay_line_clvec_copy(const void* config, const void* source, void* field) {
    const uint32_t bins = static_cast<const ClvecConfig*>(config)->bins;
    const auto& from = *static_cast<const ClvecField*>(source);
    auto& to = *static_cast<ClvecField*>(field);
    to.row_count = from.row_count;
    for (uint32_t row = 0; row < to.row_count; ++row) std::copy_n(from.rows[row], bins, to.rows[row]);
}

// Reads only the row count of the model, whose row pointers may therefore be null.
void TAV_GMX_PVT_delay_line_clvec_reset(const void* config, const void* model, void* field) {
    const uint32_t bins = static_cast<const ClvecConfig*>(config)->bins;
    auto& to = *static_cast<ClvecField*>(field);
    to.row_count = static_cast<const ClvecField*>(model)->row_count;
    for (uint32_t row = 0; row < to.row_count; ++row) std::fill_n(to.rows[row], bins, vmr_complex{});
}
