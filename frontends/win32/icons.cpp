// SPDX-License-Identifier: MIT
#include "frontends/win32/icons.h"

#include "frontends/icon/icon.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"

namespace win32 {

namespace {

void put16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

constexpr std::uint32_t directory_size = 6, entry_size = 16, header_size = 40;

// A picture as an icon file holds it: a bitmap header of twice its height
// (the colours, then the transparency mask), its rows from the bottom in
// blue, green, red, alpha, and a mask of nothing transparent.
std::vector<std::uint8_t> icon_image(const IconPicture& picture) {
  const auto size = static_cast<std::uint32_t>(picture.size);
  const std::uint32_t mask_row = (size + 31) / 32 * 4;
  std::vector<std::uint8_t> bytes;
  put32(bytes, header_size);
  put32(bytes, size);
  put32(bytes, 2 * size);
  put16(bytes, 1);                                          // planes
  put16(bytes, 32);                                         // bits a pixel
  for (int field = 0; field < 6; ++field) put32(bytes, 0);  // uncompressed; sizes and colours unset
  for (std::uint32_t y = size; y-- > 0;)
    for (std::uint32_t x = 0; x < size; ++x) put32(bytes, picture.pixels[y * size + x]);
  bytes.resize(bytes.size() + std::size_t{mask_row} * size, 0);
  return bytes;
}

}  // namespace

std::vector<IconPicture> icon_pictures(std::initializer_list<int> sizes) {
  std::vector<std::uint32_t> picture(screen::pixels);
  pc::run_headless(ADVERT_PICTURE_FRAME, ADVERT_PICTURE_FRAME,
                   [&](std::int64_t, const pc::Machine& machine) { machine.scan_out(picture.data()); });
  std::vector<IconPicture> icons;
  for (int size : sizes) icons.push_back({size, icon::square(picture, screen::width, screen::height, size)});
  return icons;
}

std::vector<IconPicture> window_icons() { return icon_pictures({32, 16}); }

std::vector<std::uint8_t> icon_file(const std::vector<IconPicture>& pictures) {
  std::vector<std::uint8_t> file;
  put16(file, 0);
  put16(file, 1);  // icons, not cursors
  put16(file, static_cast<std::uint32_t>(pictures.size()));
  std::vector<std::vector<std::uint8_t>> images;
  auto offset = static_cast<std::uint32_t>(directory_size + entry_size * pictures.size());
  for (const IconPicture& picture : pictures) {
    images.push_back(icon_image(picture));
    // A side of 256 is written 0.
    file.push_back(static_cast<std::uint8_t>(picture.size & 0xFF));
    file.push_back(static_cast<std::uint8_t>(picture.size & 0xFF));
    file.push_back(0);  // no palette
    file.push_back(0);
    put16(file, 1);
    put16(file, 32);
    put32(file, static_cast<std::uint32_t>(images.back().size()));
    put32(file, offset);
    offset += static_cast<std::uint32_t>(images.back().size());
  }
  for (const std::vector<std::uint8_t>& image : images) file.insert(file.end(), image.begin(), image.end());
  return file;
}

}  // namespace win32
