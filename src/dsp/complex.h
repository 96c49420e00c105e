/* One complex sample. Vectors are arrays of it, so real and imaginary parts alternate. Valid C. */
#pragma once

typedef struct vmr_complex {
    float re;
    float im;
} vmr_complex;
