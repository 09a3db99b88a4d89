#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "colour_code.h"
#include "export_formats.h"
#include "library.h"
#include "parts_list_html.h"
#include "parts_list_job.h"

namespace kelvanor {

/// Pixels across the model's picture, and a sub-model's: twice what the
/// page shows, for sharp screens.
inline constexpr int kModelPictureSize = 1800;
inline constexpr int kSubModelPictureSize = 320;
/// How long the model's pictures may take, all of them: past it, what is
/// left is drawn in part. A model of millions of parts would take minutes.
inline constexpr std::chrono::seconds kModelPictureBudget{2};
/// The most parts placed in one picture: a model beyond it is drawn in part.
inline constexpr std::size_t kMostPlaced = 250'000;

/// Reads the model at model_path with what its references lead to in
/// library, as the scan does, and draws it. Drawing stops once budget has
/// passed: a picture not finished is drawn in part, and warnings say so.
/// Meshes of parts put together before are taken from ready.
ModelPictures DrawModelPictures(const std::string& model_path, const Library& library, const BuyingListData& data,
                                std::chrono::steady_clock::duration budget, std::vector<std::string>& warnings,
                                const MeshShelf* ready = nullptr);

}  // namespace kelvanor
