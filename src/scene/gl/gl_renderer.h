#pragma once

// Draws what a scene lists (TRmDrawList) with OpenGL into a framebuffer object on a context and
// offscreen surface of its own, and reads the picture back. The only OpenGL code of the world:
// shaders and vertex arrays for the 3.3 core profile (a vertex array object always bound),
// which also run on the compatibility contexts some platforms give instead. Meshes and textures
// go to the GPU on the first frame that draws them and leave when a frame no longer does.

#include <QImage>
#include <QString>

#include <memory>

struct TRmDrawList;

class TGlRenderer
{
public:
    TGlRenderer();
    ~TGlRenderer();
    TGlRenderer(const TGlRenderer&) = delete;
    TGlRenderer& operator=(const TGlRenderer&) = delete;

    // Makes the context, surface and shaders (once); false, with Why, when the machine gives no
    // OpenGL context (no display, no driver) or the shaders do not build.
    bool Open(QString* Why = nullptr);
    bool IsOpen() const;
    // Draws List into a framebuffer of its size and reads it back (RGB32). A lost context is
    // made again on the next call; false, with Why, when it cannot be.
    bool Render(const TRmDrawList& List, QImage& Frame, QString* Why = nullptr);
    // GL_RENDERER of the open context.
    QString RendererName() const;

    // What a machine without a context is told.
    static QString NoContextText();

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
