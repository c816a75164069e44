// The render core: one per process. This header names the core and its nested classes so
// that the model and image code can be built beside it.
#pragma once

class CRender {
 public:
  class Object;
  class Image;
};
