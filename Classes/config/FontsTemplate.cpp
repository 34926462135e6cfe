/*
 * Fills the font table in two passes, first the fixed rows and then six generated ones. Several
 * rows carry no label style and hold a number as text in Value, to be converted by whoever reads
 * it.
 */
#include "config/FontsTemplate.h"

void FontsTemplate::InitData() {
    using Table = ConfigDataTemplate<FontsTemplate>;
    if (!Table::beginFill()) {
        return;
    }
    const FontsTemplate rows[] = {
        {"fid_common_paused", 1, "fonts_css4", 1, "PAUSED"},
        {"fid_init_gold_probability", -1, "", 0, "50"},
        {"fid_get_block_glod_num", -1, "", 0, "1"},
        {"fid_game_max_level", -1, "", 0, "10"},
        {"fid_one_block_get_score", -1, "", 0, "10"},
        {"fid_put_block_one_score", -1, "", 0, "1"},
        {"fid_get_star_need_score", -1, "", 0, "100"},
        {"fid_get_star_num_get_score", -1, "", 0, "1"},
        {"fid_share", -1, "", 0, "Beat my score!"},
        {"fid_facebook", -1, "", 0, "#Crumbvale"},
    };
    for (const FontsTemplate& row : rows) {
        Table::insert(std::make_unique<FontsTemplate>(row));
    }
    // The score pop-ups: one style per block colour.
    for (int colour = 1; colour <= 6; ++colour) {
        // Colour 3 gives the row "fid_effect_3" with style "fonts_css_effect_3". Its Value is
        // empty, so the caller has to supply the text.
        std::string number = std::to_string(colour);
        Table::insert(std::make_unique<FontsTemplate>(
            FontsTemplate{"fid_effect_" + number, 0, "fonts_css_effect_" + number, 0, ""}));
    }
}
