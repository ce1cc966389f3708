// The simulated devices live in this library.
namespace VelkorSim { int libraryAnchor = 0; }
