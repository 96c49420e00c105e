/* The processing core: PCM in, processed PCM out, in memory that the caller owns. Valid C.
 *
 *     core = tav_gmx_init(&info, malloc(tav_gmx_query_memory(&info)));
 *     scratch = malloc(tav_gmx_query_scratch(&info));
 *     for each buffer:
 *         if (tav_gmx_prepare(core, blocks, &input, format, NULL, NULL, NULL, NULL) == output.channels)
 *             tav_gmx_process(core, &output, scratch);
 *     tav_gmx_shutdown(core);
 *
 * Setters and getters may be called from any thread while one thread prepares and processes. A setter clamps its
 * arguments into range and takes effect with a later prepare; its result is no status. An enable is on when non-zero.
 *
 * A band set describes a curve by 1 to 20 points at rising frequencies within 20..20000 Hz; it is linear between them
 * and flat outside. Unless its setter says otherwise, an invalid set changes nothing, and neither does an empty one. */
#pragma once

#include "core/api/bass.h"
#include "core/api/device.h"
#include "core/api/dialogue.h"
#include "core/api/dynamics.h"
#include "core/api/gains.h"
#include "core/api/leveler.h"
#include "core/api/output.h"
#include "core/api/spatial.h"
#include "core/api/steering.h"
#include "core/api/types.h"
#include "core/api/visualizer.h"

#ifdef __cplusplus
extern "C" {
#endif

const char* tav_gmx_get_version(void);

/* The bytes that an instance keeps, and those that each tav_gmx_process borrows. Neither block needs any alignment or
 * contents. 0 when the sample rate or the latency flag is not supported. */
uint32_t tav_gmx_query_memory(const tav_gmx_init_info* info);
uint32_t tav_gmx_query_scratch(const tav_gmx_init_info* info);

/* An instance with every parameter at its default, or null. It lives in `persistent` and cannot be moved. */
tav_gmx_instance* tav_gmx_init(const tav_gmx_init_info* info, void* persistent);

/* Forgets the audio so far and keeps the parameters. The stages in leveler.h only take it for a change of programme, so
 * the leveller keeps its gain. No other call may run on the instance meanwhile. */
void tav_gmx_clear(tav_gmx_instance* core);

/* Afterwards the caller may free both blocks. 0 on success. */
int32_t tav_gmx_shutdown(tav_gmx_instance* core);

/* Announces the next buffer, of 1 to 8 blocks, and commits what the setters have asked for. Waits for a running setter
 * only when the input layout changes; otherwise the changes wait for the next buffer.
 *
 * Returns the number of channels that tav_gmx_process will write, or 0 when it refuses the input: another block
 * count, an unknown sample type or format, or a channel count that is not the format's.
 *
 * The last four arguments hold for this buffer and may be null. Metadata with no value absent replaces the content
 * analysis. `matrix` and the audio must stay in place until tav_gmx_process has returned. */
int32_t tav_gmx_prepare(tav_gmx_instance* core, int32_t blocks, const tav_gmx_pcm_buffer* input,
                        tav_gmx_process_format format, const tav_gmx_mi_metadata* metadata,
                        const tav_gmx_downmix_coefs* downmix, const tav_gmx_drc_profile* profile,
                        const tav_gmx_render_matrix* matrix);

/* The same for input that is split into at most 64 complex filterbank bands already, 4 slots to a block.
 * Only up to 48 kHz. `input` itself must stay in place too. */
int32_t tav_gmx_prepare_cqmf(tav_gmx_instance* core, const clvec_buffer* input, tav_gmx_process_format format,
                             const tav_gmx_mi_metadata* metadata, const tav_gmx_downmix_coefs* downmix,
                             const tav_gmx_drc_profile* profile, const tav_gmx_render_matrix* matrix);

/* Processes the prepared buffer and returns the metadata of its last block. Takes no lock. Input that is not finite
 * counts as silence. After a refused prepare it writes nothing. */
tav_gmx_mi_metadata tav_gmx_process(tav_gmx_instance* core, const tav_gmx_pcm_buffer* output, void* scratch);

#ifdef __cplusplus
}
#endif
