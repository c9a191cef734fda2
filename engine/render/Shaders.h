#pragma once
// GLSL ES 3.00 sources of the renderer (WebGL2 accepts the same). Internal to engine/render.

namespace dt::gfx::shaders {

// Lit meshes: per-vertex position, normal, colour; per-instance model matrix, tint and emission.
// With flat normals, a directional sun and a hemisphere ambient the light is the same over a whole
// face, so it is computed per vertex; only the fog, which depends on distance, is per pixel.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
layout(location = 8) in vec4 aEmission;  // rgb added light, a = 1 for unlit
uniform mat4 uViewProjection;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec3 vWorld;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // The cofactor matrix keeps normals perpendicular under non-uniform scale, without an inverse.
  mat3 m = mat3(model);
  vec3 n = normalize(mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal);
  vec4 albedo = aColor * aTint;
  vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * max(dot(n, uToSun), 0.0);
  vColor = vec4((aEmission.a > 0.5 ? albedo.rgb : albedo.rgb * light) + aEmission.rgb, albedo.a);
  vWorld = world.xyz;
  gl_Position = uViewProjection * world;
}
)";

// After "#version 300 es", GROUND_TILE and FOG (0 or 1): only the ground has the checker, so the
// meshes, most of the picture, do not pay for it on every pixel; without FOG, for what lies
// wholly nearer than the fog's start, where it adds nothing (mix with a weight of 0).
inline constexpr const char* kMeshFragmentBody = R"(
precision highp float;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uFogColor;
uniform vec2 uFog;          // start, 1 / (end - start); y = 0 disables
uniform vec3 uCameraPosition;
#if GROUND_TILE
uniform float uTile;        // checker size; 0 = none
#endif
out vec4 fragColor;
void main() {
  vec3 color = vColor.rgb;
#if GROUND_TILE
  if (uTile > 0.0) {
    vec2 cell = floor(vWorld.xz / uTile);
    color *= 0.98 + 0.04 * mod(cell.x + cell.y, 2.0);
  }
#endif
#if FOG
  float fog = clamp((length(vWorld - uCameraPosition) - uFog.x) * uFog.y, 0.0, 1.0);
  color = mix(color, uFogColor, fog * fog * (3.0 - 2.0 * fog));
#endif
  fragColor = vec4(color, vColor.a);
}
)";

// The sky: a full-screen triangle at the far plane, coloured by the view ray's height. Points of
// the far plane are an affine function of the screen position, so the ray interpolates exactly.
inline constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vRay = far.xyz / far.w - uCameraPosition;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  float up = max(vRay.y, 0.0) * inversesqrt(dot(vRay, vRay));
  fragColor = vec4(mix(uHorizon, uZenith, sqrt(up)), 1.0);
}
)";

// Unlit, fogged, blended geometry built on the CPU: particles (uv in -1..1 makes them round) and
// trails (uv across the ribbon softens its edges).
inline constexpr const char* kUnlitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUv;
void main() {
  vWorld = aPosition;
  vColor = aColor;
  vUv = aUv;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kUnlitFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec4 vColor;
in vec2 vUv;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
  float edge = 1.0 - smoothstep(0.55, 1.0, length(vUv));
  float fog = clamp((length(vWorld - uCameraPosition) - uFog.x) * uFog.y, 0.0, 1.0);
  fragColor = vec4(mix(vColor.rgb, uFogColor, fog), vColor.a * edge);
}
)";

// UI: every quad carries its own shape, fill and kind. The fragment stage comes in variants (see
// kUiFragmentBody): most of the screen is plain or textured rectangles, which need none of the
// distance-field work, and a software rasterizer pays for every instruction on every pixel.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;   // half width, half height, corner radius, outline
layout(location = 5) in vec4 aParams;  // kind, shape, fill code, fill amount
layout(location = 6) in float aSoftness;
uniform mat4 uTransform;
out vec2 vUv;
out vec2 vLocal;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vParams;
flat out float vSoftness;
void main() {
  vUv = aUv;
  vLocal = aLocal;
  vColor = aColor;
  vShape = aShape;
  vParams = aParams;
  vSoftness = aSoftness;
  gl_Position = uTransform * vec4(aPosition, 0.0, 1.0);
}
)";

// The fragment stage after "#version 300 es" and the variant's defines, each 0 or 1:
//   UI_SHAPED   the distance field of the quad's shape (rounded corners, ellipses, outlines, soft
//               edges), with the texture when the kind says so
//   UI_FILL     with UI_SHAPED: the partial fills (bars, radial timers)
//   UI_TEXT     a glyph of the font's distance-field atlas
//   UI_TEXTURED a plain rectangle of a sprite
// None of them: a plain rectangle of one colour. A variant without UI_SHAPED gives the same pixels
// as the shaped one would for the quads it is used for (coverage 1 everywhere).
inline constexpr const char* kUiFragmentBody = R"(
precision highp float;
in vec2 vUv;
in vec2 vLocal;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vParams;
flat in float vSoftness;
uniform sampler2D uTexture;
out vec4 fragColor;
const float PI = 3.14159265;
void main() {
  vec4 color = vColor;
#if UI_SHAPED
  int kind = int(vParams.x + 0.5);
  int shape = int(vParams.y + 0.5);
  vec2 half_ = vShape.xy;
  float coverage = 1.0;
  if (shape != 0 || vShape.w > 0.0 || vSoftness > 0.0) {
    float d;
    if (shape == 2) {
      // Distance to an ellipse, scaled so that it is exact for circles.
      vec2 p = vLocal / max(half_, vec2(1e-3));
      d = (length(p) - 1.0) * min(half_.x, half_.y);
    } else {
      float r = shape == 1 ? min(vShape.z, min(half_.x, half_.y)) : 0.0;
      vec2 q = abs(vLocal) - half_ + r;
      d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    }
    float aa = max(fwidth(d), 1e-3);
    float soft = max(aa, vSoftness);
    coverage = clamp(0.5 - d / soft, 0.0, 1.0);
    if (vShape.w > 0.0) coverage *= clamp(0.5 + (d + vShape.w) / aa, 0.0, 1.0);
  }
#if UI_FILL
  int fill = int(vParams.z + 0.5);
  float amount = vParams.w;
  if (fill != 0) {
    int method = fill / 8;
    int origin = (fill / 2) % 4;
    bool clockwise = (fill % 2) == 1;
    if (amount <= 0.0) discard;
    if (amount < 1.0) {
      float edge;  // signed pixels inside the filled part
      if (method == 1 || method == 2) {
        float extent = method == 1 ? 2.0 * half_.x : 2.0 * half_.y;
        float along = (method == 1 ? vLocal.x : vLocal.y) + 0.5 * extent;
        if (origin == 1) along = extent - along;
        edge = amount * extent - along;
      } else {
        float start = origin == 0 ? -0.5 * PI : origin == 1 ? 0.0 : origin == 2 ? 0.5 * PI : PI;
        float angle = atan(vLocal.y, vLocal.x);
        float swept = clockwise ? start - angle : angle - start;
        swept = mod(swept, 2.0 * PI);
        edge = (amount * 2.0 * PI - swept) * max(length(vLocal), 1.0);
      }
      coverage *= clamp(edge + 0.5, 0.0, 1.0);
    }
  }
#endif
  if (kind == 1) color *= texture(uTexture, vUv);
  color.a *= coverage;
  if (color.a <= 0.0) discard;
#elif UI_TEXT
  float dist = texture(uTexture, vUv).r;
  float w = max(fwidth(dist) * 0.7, 1e-4);
  color.a *= smoothstep(0.5 - w, 0.5 + w, dist);
#elif UI_TEXTURED
  color *= texture(uTexture, vUv);
#endif
  fragColor = color;
}
)";

// Blur of the 3D view: separable Gaussian at reduced size, then composited over the view.
inline constexpr const char* kFullscreenVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kBlurFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec2 uStep;  // texel size times direction and spread
out vec4 fragColor;
void main() {
  // Nine taps folded into five bilinear reads.
  vec3 c = texture(uTexture, vUv).rgb * 0.2270270;
  c += texture(uTexture, vUv + uStep * 1.3846154).rgb * 0.3162162;
  c += texture(uTexture, vUv - uStep * 1.3846154).rgb * 0.3162162;
  c += texture(uTexture, vUv + uStep * 3.2307692).rgb * 0.0702703;
  c += texture(uTexture, vUv - uStep * 3.2307692).rgb * 0.0702703;
  fragColor = vec4(c, 1.0);
}
)";

inline constexpr const char* kCompositeFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uTexture;
uniform float uAlpha;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(uTexture, vUv).rgb, uAlpha);
}
)";

}  // namespace dt::gfx::shaders
