// The geometry of the empty image.
#include "Oru/ResourcesLibrary/Image/ImageInfo.h"

namespace Oru::ResourcesLibrary::Image {

const ImageInfo ImageInfo::Empty(ImageFormat::Rgbx);

} // namespace Oru::ResourcesLibrary::Image
