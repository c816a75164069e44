// The frame's passes that come with the particle, screen-grab and 2D overlay drawing.
// Until then the particle keys are put in order but nothing is drawn, a grab only counts
// against the frame's budget, and the 2D list is only released (RenderFrame does that).
#include "engine/render/crender.h"
#include "engine/render/render_records.h"

void CRender::DrawParticles() {
  if (particles_.empty()) return;
  PrepareParticleKeys();
}

void CRender::GrabScreenBudgeted() {
  if (grabsThisFrame_ < grabBudget_) ++grabsThisFrame_;
}

void CRender::Draw2D() {}
