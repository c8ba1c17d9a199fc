// What the main window calls on tool windows after every panel refresh. A tool window that
// wants the call implements the interface; the main window finds it by its name among the
// loaded windows ("frmCalcSombra", "frmAstroObjeto"), hidden or not.
#pragma once

// The shadow calculator: takes the current Sun altitude.
class ReceptorSol {
public:
    virtual ~ReceptorSol() = default;
    virtual void ActualizarDesdeSol() = 0;
};

// The object-alignment window: copies the observer and the target, then recomputes.
class ReceptorMapa {
public:
    virtual ~ReceptorMapa() = default;
    virtual void RefrescarDesdeMapa() = 0;
};
