// Shadow cascade indices 4 to 7 draw a band of the margin the kept atlas
// holds around cascades 0 to 3: through the cascade's clip volume widened
// by 512 texels (BAND_VIEW_REACH) on every side of its 2048, scaled down to
// fit. Other indices leave the position as it is.
const float BAND_SCALE = 2048.0 / (2048.0 + 2.0 * 512.0);

void fit_kept_margin(int cascade) {
    if (cascade >= 4) gl_Position.xy *= BAND_SCALE;
}
