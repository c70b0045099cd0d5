// Placeholder until the object model's sources land; remove when they do.
