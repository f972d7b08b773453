// Shared test support lands here.
